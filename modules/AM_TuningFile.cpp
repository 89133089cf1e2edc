// The tuning file reader and the table of a file's bytes.
#include "modules/AM_TuningFile.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{

constexpr int kLineChars = 511;

const char* skipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Reads "note %d" at p: the lower-case word, blanks, an optional sign and
// digits. False when the line does not start that way.
bool readNoteNumber(const char* p, int* note)
{
    if (std::strncmp(p, "note", 4) != 0)
        return false;
    p = skipBlanks(p + 4);
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    long value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10 + (*p - '0');
        if (value > 100000)
            return false;
        ++p;
    }
    *note = static_cast<int>(negative ? -value : value);
    return true;
}

// Reads one value line; logs a line whose value cannot be read.
void readNoteLine(float* table, const char* line)
{
    int note = 0;
    if (!readNoteNumber(line, &note) || note < 0 || note >= kTuningNotes)
        return;
    const char* equals = std::strchr(line, '=');
    if (!equals)
        return;
    const char* valueText = skipBlanks(equals + 1);
    float cents = 0.0f;
    // The scanner always stores for "%f", so a value needs a digit.
    const char* digits = valueText + (*valueText == '-' ? 1 : 0);
    const bool hasDigit =
        (*digits >= '0' && *digits <= '9') ||
        ((*digits == '.' || *digits == ',') && digits[1] >= '0' && digits[1] <= '9');
    const int found = hasDigit ? SScanf(valueText, "%f", &cents) : 0;
    if (found == 1)
        table[note] = cents * 0.01f;
    else
        AM_STD::log("bad line! found vars: %d", found);
}

// Whether the line holding offset at is a comment: its first non-blank
// character is ";".
bool inCommentLine(const char* text, int32_t at)
{
    int32_t start = at;
    while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r')
        --start;
    return *skipBlanks(text + start) == ';';
}

// The offset of the first header in text that does not stand in a comment
// line (a note such as "; the [Tuning] section follows" is no section), or
// -1. The header may stand anywhere else in its line.
int32_t findHeader(const char* text, const char* header)
{
    int32_t from = 0;
    for (;;)
    {
        const int found = AM_STD::findSubstring(header, text + from);
        if (found < 0)
            return -1;
        const int32_t at = from + found;
        if (!inCommentLine(text, at))
            return at;
        // The rest of the comment line holds no header either.
        from = at;
        while (text[from] && text[from] != '\n' && text[from] != '\r')
            ++from;
    }
}

void parseSection(float* table, const char* text, int32_t start)
{
    AM_TextCursor cursor;
    cursor.text = text;
    cursor.position = start;
    char line[kLineChars + 1];
    while (AM_STD::readLine(cursor, line, kLineChars) > 0)
    {
        const char* p = skipBlanks(line);
        if (*p == '[')
            return;
        if (*p == ';')
            continue;
        readNoteLine(table, p);
    }
}

} // namespace

float* AM_parseTuningFile(float* table, const char* text)
{
    for (int n = 0; n < kTuningNotes; ++n)
        table[n] = static_cast<float>(n);
    if (!text)
        return table;
    const char* headers[] = {"[Tuning]", "[Exact Tuning]"};
    for (const char* header : headers)
    {
        const int32_t at = findHeader(text, header);
        if (at >= 0)
            parseSection(table, text, at + static_cast<int32_t>(std::strlen(header)));
    }
    return table;
}

bool AM_readTuningTable(float* table, const char* bytes, size_t length)
{
    if (length > kTuningMaxFileBytes)
    {
        AM_parseTuningFile(table, nullptr);
        return false;
    }
    const std::string text(bytes ? bytes : "", bytes ? length : 0);
    AM_parseTuningFile(table, text.c_str());
    const bool hasSection = findHeader(text.c_str(), "[Tuning]") >= 0 ||
                            findHeader(text.c_str(), "[Exact Tuning]") >= 0;
    for (int32_t note = 0; note < kTuningNotes; ++note)
    {
        if (!std::isfinite(table[note]))
            table[note] = static_cast<float>(note);
        if (table[note] > kTuningMaxSemitones)
            table[note] = kTuningMaxSemitones;
    }
    return hasSection;
}
