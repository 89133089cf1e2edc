// Small text operations shared by the file readers, the preset code, the
// editor and the graphics: a line reader with comments, C-style escapes,
// UTF-8 decoding and grapheme-safe truncation, 8-bit code pages, file-name
// extensions, splitting and trimming.
//
// Thread: any. Nothing here keeps state between calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reading state over one zero-terminated text. The caller owns the text and
// sets the fields; AM_STD::readLine advances the position and the line
// counter.
struct AM_TextCursor
{
    const char* text = nullptr;
    int32_t position = 0;
    int32_t lineCounter = 0;
    // Set: leading blanks and tabs are skipped, "//" comments and comments
    // between "/*" and "*/" are removed.
    bool scriptFlag = false;
};

// A fixed text of 32 bytes: at most 31 bytes and a terminating zero. Longer
// texts are cut without a report, before a UTF-8 character that would not
// fit whole.
class AM_String32
{
public:
    static constexpr size_t kCapacity = 31;

    AM_String32() = default;
    AM_String32(const char* text) { assign(text); }
    AM_String32& operator=(const char* text)
    {
        assign(text);
        return *this;
    }

    // A null text empties it.
    void assign(const char* text);
    const char* c_str() const { return chars; }
    size_t length() const;
    bool empty() const { return chars[0] == 0; }

private:
    char chars[kCapacity + 1] = {};
};
static_assert(sizeof(AM_String32) == 32, "AM_String32 is 32 bytes");

// A fixed list of names from texts, each cut to 31 characters (the value-name
// lists of parameters and preference options).
template <size_t N>
std::array<AM_String32, N> makeString32Array(const char* const (&texts)[N])
{
    std::array<AM_String32, N> list;
    for (size_t i = 0; i < N; ++i)
        list[i] = texts[i];
    return list;
}

namespace AM_STD
{

// Reads the next line of the cursor's text into `buffer`, which must hold
// maxLength + 1 bytes; only the first maxLength characters of a longer line
// are stored, the rest is passed over. Returns 0 when the text is exhausted,
// else the characters stored + 1. A line ends at one line feed or one carriage
// return, so a CR LF pair yields an extra empty line; with the script flag a
// comment also ends the line, and text after "*/" comes with the next call.
int readLine(AM_TextCursor& cursor, char* buffer, int maxLength);

// Writes tab, line feed and carriage return as \t, \n and \r, and puts a
// backslash before double quotes, single quotes and backslashes.
std::string escapeString(const std::string& text);

// Resolves the escapes of a zero-terminated text in place and returns it.
// \", \', \\ and \/ give their second character, \t a tab; \n and \r each
// give CR LF, but the second escape of a \r\n or \n\r pair
// gives nothing; an unknown escape keeps its backslash and its character.
char* unescapeInPlace(char* text);
// The same over a view, stopping at a zero character or at the end of the
// view; an unknown escape keeps its backslash and drops its character, and a
// backslash at the very end stays.
std::string unescapeString(std::string_view text);

// The UTF-8 text in NFD form, cut at a grapheme-cluster boundary so that it
// is shorter than limitBytes. Empty when the text is null or cannot be
// normalised.
std::string normalizeName(const char* utf8, size_t limitBytes);
// normalizeName, for names of files and presets shown and typed: when that
// gives nothing for a name that has bytes (a name that is no UTF-8, such as
// Latin-1 bytes from an old archive), the name keeps its own bytes, cut to
// fewer than limitBytes bytes before a character that would not fit whole.
std::string fitName(const std::string& name, size_t limitBytes);

// Decodes the character at p and stores the bytes it consumed in *length
// (when length is not null). Invalid sequences are logged ("not a UTF-8
// character", "not a UTF-8 string") and decoded as far as they go. A sequence
// cut short by a zero byte or by `end` (one past the last readable byte; null
// means the text is zero-terminated) stops there and returns what it has; the
// zero byte is not consumed. At `end` itself, returns 0 with length 0.
uint32_t decodeUTF8(const char* p, int* length, const char* end = nullptr);

// Converts 8-bit text to UTF-8. Encoding 1 is Mac OS Roman, 2 Windows-1252
// (0x81, 0x8F, 0x90 and 0x9D become a blank, 0x8D is dropped); any other
// encoding copies the text unchanged.
std::string codePageToUTF8(std::string_view text, int encoding);

// Cuts the first extension of the comma-separated list (items of at most 30
// characters; case-sensitive) that ends the name, and returns the new length.
// An empty item ends the list and makes the rest of the list one last item.
// When nothing matches the name stays as it is and its length is returned.
int stripExtension(char* name, const char* extensions);

// Position of the first occurrence of needle in haystack; -1 when there is
// none, for an empty needle and for null texts.
int findSubstring(const char* needle, const char* haystack);

// ASCII upper case; any other character is returned unchanged.
char toUpper(char c);
// Whether both texts are equal but for ASCII letter case.
bool equalsIgnoringCase(const char* a, const char* b);

// The number a person typed at the start of text (blanks and a '+' before
// it skipped, units after it ignored), read without the locale; a comma is
// the decimal point when the text has no point ("1,5" is 1.5), and a k
// after it means thousands ("1k", "2.5 k", "1.2 kHz"). False when there is
// none or it is not finite.
bool readTypedNumber(const char* text, double& number);
// The same number without its thousands, and the text typed after it (a
// unit, "s" of "0,1s"), as typed.
bool readTypedNumber(const char* text, double& number, std::string& after);

// The non-empty pieces between separators. A separator after an odd number
// of backslashes is escaped and stays in its piece, with the backslashes.
std::vector<std::string> split(const std::string& text, char separator);

// The items without leading and trailing blanks, tabs, line feeds and
// carriage returns; with dropEmpty, items that become empty are left out.
std::vector<std::string> trimAll(const std::vector<std::string>& items, bool dropEmpty);

// The length of the valid UTF-8 sequence that begins at byte `at` of the
// text (1 to 4), or 0 for a byte that begins none (a stray continuation, a
// lead byte no sequence has, a sequence cut short or broken, an overlong
// form, a surrogate or a code point beyond U+10FFFF).
size_t utf8SequenceLength(std::string_view text, size_t at);
// The length of a UTF-8 byte-order mark at the start of the text (3), else
// 0. Text editors put one in front of files they save as UTF-8; what the
// file holds begins after it.
size_t byteOrderMarkLength(std::string_view text);
// The length in bytes of the longest start of the zero-terminated text that
// has at most maxBytes bytes and does not end inside a UTF-8 sequence (bytes
// that belong to no valid sequence count as whole characters).
size_t utf8PrefixLength(const char* text, size_t maxBytes);
// The same for a start of at most maxCharacters characters as well (a byte
// that begins no valid sequence counts as one), for fields that hold a
// number of characters in any script.
size_t utf8PrefixLength(const char* text, size_t maxBytes, size_t maxCharacters);
// The length in bytes of the longest start of the zero-terminated text that
// has at most maxBytes bytes and ends between two characters as a reader
// sees them: a letter with its combining marks and an emoji sequence (a
// flag, a skin tone, a joined family) stay whole; a byte that belongs to no
// valid sequence is a character of its own. When not even the first such
// character fits, the start that does not end inside a UTF-8 sequence.
size_t clusterPrefixLength(const char* text, size_t maxBytes);
// Copies the longest start of the zero-terminated text (none for null) that
// fits size - 1 bytes and does not end inside a UTF-8 sequence, and
// terminates it; nothing for a size of 0.
void copyUtf8Prefix(char* target, size_t size, const char* text);

// 0 when both texts are equal (or both null), 1 otherwise.
int strDiffers(const char* a, const char* b);

// The text as it can be written inside a quoted value ('...') of a script
// or preferences line and read back by the script-line tokenizer: single
// quotes are dropped (they would end the quoted value), CR and LF become
// blanks (they would end the line), and a "/" or "*" directly after a "/" is
// dropped (it would open a comment that swallows the rest of the line).
// Everything else is kept; null gives an empty text.
std::string quotableText(const char* text);

} // namespace AM_STD

// The length of a C string as an int; 0 for null.
int stringLength(const char* text);
