// The tokenised script line shared by the skin reader and the preferences
// reader: a keyword followed by attribute='value' pairs, split into tokens,
// with the attributes looked up by their row in AM_ScriptAttributeTable.
#pragma once

#include <cstdint>

// How the value of an attribute row is parsed.
enum AM_ScriptAttributeKind : uint32_t
{
    kScriptIntegerList = 0,  // "%d" into AM_ScriptLine::integers
    kScriptUnsignedList = 1, // "%u" into AM_ScriptLine::integers
    kScriptFloatList = 2,    // "%f" into AM_ScriptLine::floats
    kScriptText = 3,         // not parsed
    kScriptHexList = 4,      // "%x" into AM_ScriptLine::hexValues
};

struct AM_ScriptAttribute
{
    char name[32];
    uint32_t index; // equal to the row number
    uint32_t kind;  // an AM_ScriptAttributeKind
};

constexpr int32_t kScriptAttributeRows = 46;

// Several rows share a name: a reader picks the row of its own keyword, and
// the row's kind decides how the value is parsed. Rows 16 to 18 (name, id,
// value) are the attributes of the preferences file's V_PROPERTY lines.
extern const AM_ScriptAttribute AM_ScriptAttributeTable[kScriptAttributeRows];

// One line of a script. Limits: 1023 characters (the rest of a longer line is
// dropped), 32 tokens (further tokens stay in the last one, joined by single
// blanks), number lists of 127 characters (a number the cut falls into is not
// read) and 16 numbers (further numbers are not read). The number arrays hold
// the values of the most recently requested attribute only.
// Thread: any; a line object serves one reader at a time.
struct AM_ScriptLine
{
    static constexpr int32_t kTextBytes = 1024;
    static constexpr int32_t kNumberTextBytes = 128;
    static constexpr int32_t kMaxNumbers = 16;
    static constexpr int32_t kMaxTokens = 32;

    char text[kTextBytes];             // the tokens, each ended by a zero
    char numberText[kNumberTextBytes]; // working copy of a number list
    float floats[kMaxNumbers];
    int32_t integers[kMaxNumbers];
    uint32_t hexValues[kMaxNumbers];
    int32_t separatorCount; // tokens after the first
    char* tokens[kMaxTokens];
    // Set by read when a "/*" of the line is never closed, so that the rest
    // of the text (up to end) was taken as the comment; a reader tells its
    // user so.
    bool commentLeftOpen = false;

    AM_ScriptLine() { clear(); }
    // The tokens point into this line's own text.
    AM_ScriptLine(const AM_ScriptLine&) = delete;
    AM_ScriptLine& operator=(const AM_ScriptLine&) = delete;

    // Empties the text and the tokens and zeroes the number arrays.
    void clear();

    // Reads the line that starts at script[cursor] and advances cursor past
    // it, never beyond end. A zero, line feed or carriage return ends the line
    // and is consumed. Blanks, tabs and "=" separate tokens (runs count once);
    // inside single quotes they are kept as blanks; quotes are not kept, and a
    // closed pair of quotes is a token even when empty. "//" skips the rest of
    // the line; "/* */" is skipped across line ends and reading goes on, and
    // an unclosed "/*" ends at the text's end (end or a zero byte). Both
    // comment forms are recognised inside quotes too (commentLeftOpen tells
    // of an unclosed one). The number arrays keep their values.
    void read(int32_t& cursor, const char* script, int32_t end);

    // Finds the attribute of a table row: the first name token (an odd one,
    // the keyword being token 0) that equals the row's name (case-sensitive),
    // else the first token before the last that does; its value is the token
    // after it.
    // Returns the value (a text inside this line) with count 1, or null with
    // count 0. A number row also parses the blank-separated numbers of the
    // value into its array and sets count to the number of numbers read (0 for
    // an empty value; a number that does not parse is still counted, its
    // element keeping its old value or, for floats, becoming 0).
    const char* getAttribute(int32_t row, int32_t& count);

private:
    int32_t readNumbers(const char* value, uint32_t kind);
};
