// The script-line tokenizer and the table of script attributes.
#include "AudioModulesFrame/foundation/AM_ScriptLine.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"

#include <cstring>

constexpr AM_ScriptAttribute AM_ScriptAttributeTable[kScriptAttributeRows] = {
    {"type", 0, kScriptText},           {"name", 1, kScriptText},
    {"bounds", 2, kScriptFloatList},    {"inset", 3, kScriptFloatList},
    {"parent", 4, kScriptText},         {"layerMask", 5, kScriptHexList},
    {"prototype", 6, kScriptText},      {"name", 7, kScriptText},
    {"path", 8, kScriptIntegerList},    {"type", 9, kScriptText},
    {"filename", 10, kScriptText},      {"control", 11, kScriptText},
    {"name", 12, kScriptText},          {"id", 13, kScriptIntegerList},
    {"value", 14, kScriptText},         {"graphic", 15, kScriptText},
    {"name", 16, kScriptText},          {"id", 17, kScriptIntegerList},
    {"value", 18, kScriptText},         {"name", 19, kScriptText},
    {"id", 20, kScriptIntegerList},     {"value", 21, kScriptText},
    {"name", 22, kScriptText},          {"rgba", 23, kScriptHexList},
    {"location", 24, kScriptFloatList}, {"name", 25, kScriptText},
    {"parent", 26, kScriptText},        {"rgba", 27, kScriptHexList},
    {"location", 28, kScriptFloatList}, {"control", 29, kScriptText},
    {"port", 30, kScriptText},          {"listento", 31, kScriptText},
    {"extport", 32, kScriptText},       {"control", 33, kScriptText},
    {"port", 34, kScriptText},          {"module", 35, kScriptText},
    {"parameter", 36, kScriptText},     {"valuestring", 37, kScriptText},
    {"filename", 38, kScriptText},      {"filename", 39, kScriptText},
    {"name", 40, kScriptText},          {"name", 41, kScriptText},
    {"type", 42, kScriptText},          {"property", 43, kScriptText},
    {"id", 44, kScriptIntegerList},     {"value", 45, kScriptText},
};

namespace
{

constexpr bool rowsAreNumbered()
{
    for (int32_t row = 0; row < kScriptAttributeRows; ++row)
        if (AM_ScriptAttributeTable[row].index != static_cast<uint32_t>(row))
            return false;
    return true;
}
static_assert(rowsAreNumbered(), "every attribute row carries its own number");

bool isLineEnd(char c)
{
    return c == 0 || c == '\n' || c == '\r';
}

// Position just past the "*/" closing a comment whose text starts at from, or
// the end of the text (end, or a zero byte) when the comment is not closed.
int32_t skipBlockComment(const char* script, int32_t from, int32_t end)
{
    int32_t at = from;
    for (; at < end && script[at]; ++at)
        if (script[at] == '*' && at + 1 < end && script[at + 1] == '/')
            return at + 2;
    return at;
}

} // namespace

void AM_ScriptLine::clear()
{
    std::memset(text, 0, sizeof text);
    std::memset(numberText, 0, sizeof numberText);
    std::memset(floats, 0, sizeof floats);
    std::memset(integers, 0, sizeof integers);
    std::memset(hexValues, 0, sizeof hexValues);
    separatorCount = 0;
    commentLeftOpen = false;
    tokens[0] = text;
    for (int32_t i = 1; i < kMaxTokens; ++i)
        tokens[i] = nullptr;
}

void AM_ScriptLine::read(int32_t& cursor, const char* script, int32_t end)
{
    // Tokens of an earlier line would point into text overwritten here.
    text[0] = 0;
    separatorCount = 0;
    commentLeftOpen = false;
    tokens[0] = text;
    for (int32_t i = 1; i < kMaxTokens; ++i)
        tokens[i] = nullptr;
    if (!script || cursor < 0 || cursor >= end)
        return;

    int32_t stored = 0;
    bool quoted = false;
    bool afterSeparator = false;
    while (cursor < end)
    {
        const char c = script[cursor];
        if (isLineEnd(c))
        {
            ++cursor;
            break;
        }
        if (c == '/' && cursor + 1 < end && script[cursor + 1] == '/')
        {
            for (cursor += 2; cursor < end && !isLineEnd(script[cursor]);)
                ++cursor;
            continue;
        }
        if (c == '/' && cursor + 1 < end && script[cursor + 1] == '*')
        {
            const int32_t from = cursor + 2;
            cursor = skipBlockComment(script, from, end);
            // Ended by the text's end, not by "*/" (nor by a zero byte,
            // after which reading goes on).
            commentLeftOpen = cursor >= end && (cursor < from + 2 || script[cursor - 2] != '*' ||
                                                script[cursor - 1] != '/');
            continue;
        }
        ++cursor;
        if (c == '\'')
        {
            quoted = !quoted;
            // A closed pair of quotes is a value even when empty, so the
            // separator after value='' still ends a token.
            if (!quoted)
                afterSeparator = false;
            continue;
        }
        if (c != ' ' && c != '\t' && c != '=')
        {
            if (stored < kTextBytes - 1)
                text[stored++] = c;
            afterSeparator = false;
            continue;
        }
        if (stored == 0)
            continue;
        if (quoted)
        {
            if (stored < kTextBytes - 1)
                text[stored++] = ' ';
            continue;
        }
        if (afterSeparator)
            continue;
        afterSeparator = true;
        // A new token needs room for its zero and one character; a full line
        // takes no further tokens.
        if (stored >= kTextBytes - 2)
            continue;
        if (separatorCount == kMaxTokens - 1)
        {
            text[stored++] = ' ';
            continue;
        }
        text[stored++] = 0;
        tokens[++separatorCount] = text + stored;
    }
    text[stored] = 0;
}

const char* AM_ScriptLine::getAttribute(int32_t row, int32_t& count)
{
    count = 0;
    if (row < 0 || row >= kScriptAttributeRows)
    {
        AM_STD::log("AM_ScriptLine: no attribute row %d", row);
        return nullptr;
    }
    const AM_ScriptAttribute& attribute = AM_ScriptAttributeTable[row];
    const auto found = [&](int32_t i)
    {
        const char* value = tokens[i + 1];
        count = attribute.kind == kScriptText ? 1 : readNumbers(value, attribute.kind);
        return value;
    };
    // The names of a line of name='value' pairs stand at the odd tokens
    // after the keyword. A value that reads as an attribute's name (a
    // property named 'value', a control named 'bounds') is passed by, so
    // that the attribute itself is found; a line without such a name is
    // searched token by token.
    for (int32_t i = 1; i < separatorCount; i += 2)
        if (std::strcmp(tokens[i], attribute.name) == 0)
            return found(i);
    for (int32_t i = 0; i < separatorCount; ++i)
        if (std::strcmp(tokens[i], attribute.name) == 0)
            return found(i);
    return nullptr;
}

int32_t AM_ScriptLine::readNumbers(const char* value, uint32_t kind)
{
    // Cut the working copy at its room; a number the cut falls into would be
    // read as a different number, so it is left out.
    size_t length = std::strlen(value);
    constexpr size_t kRoom = kNumberTextBytes - 1;
    if (length > kRoom)
    {
        length = kRoom;
        if (value[kRoom] != ' ')
            while (length > 0 && value[length - 1] != ' ')
                --length;
    }
    std::memcpy(numberText, value, length);
    numberText[length] = 0;

    int32_t count = 0;
    char* number = numberText;
    while (count < kMaxNumbers)
    {
        while (*number == ' ')
            ++number;
        if (!*number)
            break;
        char* next = number;
        while (*next && *next != ' ')
            ++next;
        const bool last = *next == 0;
        *next = 0;
        switch (kind)
        {
            case kScriptFloatList:
                count += SScanf(number, "%f", &floats[count]);
                break;
            case kScriptHexList:
                count += SScanf(number, "%x", &hexValues[count]);
                break;
            case kScriptUnsignedList:
                count += SScanf(number, "%u", &integers[count]);
                break;
            default:
                count += SScanf(number, "%d", &integers[count]);
                break;
        }
        if (last)
            break;
        number = next + 1;
    }
    return count;
}
