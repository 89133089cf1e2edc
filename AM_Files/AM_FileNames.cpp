// Free-name searches, extensions, name checks and thread names.
#include "AM_Files/AM_FileNames.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "platform/AM_ThreadName.h"

#include <boost/filesystem.hpp>

#include <fmt/format.h>

#include <stdexcept>

namespace fs = boost::filesystem;

namespace
{

// This bounds the counter, not the number of tries: a search from 2 can return naming(9998) at the
// latest, since making naming(9999) already brings the counter to 10000.
constexpr int kUniquePathLimit = 10000;
constexpr const char* kForbidden = "\"%*/:<=>?\\|";

// The link itself is looked at, not what it points to, so a dangling link also takes its name.
bool occupied(const fs::path& p)
{
    boost::system::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    return st.type() != fs::status_error && st.type() != fs::file_not_found;
}

// UTF-8 continuation bytes run from 0x80 to 0xBF: of "é" (C3 A9), A9 is one and C3 is not.
bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

size_t characterCount(const std::string& text)
{
    size_t count = 0;
    for (unsigned char c : text)
        if (!isContinuation(c))
            ++count;
    return count;
}

// Removes `count` characters from the end, never splitting one.
void dropCharacters(std::string& text, size_t count)
{
    // With "Bé" (42 C3 A9) and a count of 1, `at` moves from A9 back to C3 and the cut there
    // leaves "B". A text of continuation bytes alone goes in one step.
    while (count > 0 && !text.empty())
    {
        size_t at = text.size() - 1;
        while (at > 0 && isContinuation(static_cast<unsigned char>(text[at])))
            --at;
        text.resize(at);
        --count;
    }
}

// A one-byte character that names may not hold.
bool forbiddenOrControl(unsigned char c)
{
    // The parameter has to be unsigned: as a signed char, every byte from 0x80 up would be
    // negative and pass for a control character.
    return c < 0x20 || c == 0x7F ||
           std::string_view(kForbidden).find(static_cast<char>(c)) != std::string_view::npos;
}

// Whether the valid sequence at `at` of `length` bytes may stand in a name:
// no forbidden character, no C0 or C1 control character.
bool allowedSequence(const std::string& text, size_t at, size_t length)
{
    if (length == 1)
        return !forbiddenOrControl(static_cast<unsigned char>(text[at]));
    // C2 80 to C2 9F encode the control characters U+0080 to U+009F; C2 A0, the no-break space, is
    // allowed. `length` must come from a check of the sequence, as the second byte is read without
    // a bounds test.
    return !(length == 2 && static_cast<unsigned char>(text[at]) == 0xC2 &&
             static_cast<unsigned char>(text[at + 1]) < 0xA0);
}

} // namespace

namespace AM_STD
{

std::optional<fs::path> uniquePath(const fs::path& folder, const std::string& name,
                                   const std::function<std::string(int)>& naming, int start)
{
    // The try block also covers the caller's `naming`, so a standard exception thrown there ends
    // as a logged empty result.
    try
    {
        fs::path candidate = folder / name;
        int counter = start;
        while (occupied(candidate))
        {
            if (counter >= kUniquePathLimit)
                break;
            candidate = folder / naming(counter);
            ++counter;
        }
        // Tested again because the loop also ends on a free candidate, which is refused once the
        // counter is at the limit.
        if (counter >= kUniquePathLimit)
            throw std::overflow_error(fmt::format("too many files '{}'", candidate.string()));
        return candidate;
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR[AM_STD::uniquePath({},{})]: {}", folder, name, e.what());
        return std::nullopt;
    }
}

fs::path nextNumberedPath(const fs::path& folder, const std::string& name, int maxLength,
                          const std::string& extension,
                          const std::function<bool(const fs::path&)>& taken, LengthUnit unit)
{
    std::string base = name + " ";
    // Wider than the int that stoi returns, so counting on from the largest int does not overflow.
    long long counter = 2;
    size_t width = 0;
    const size_t blank = name.find_last_of(' ');
    if (blank != std::string::npos)
    {
        const std::string digits = name.substr(blank + 1);
        // An empty `digits` passes too: "Bass " keeps its own blank as the base and gives "Bass
        // 2", not a name with two blanks.
        if (digits.find_first_not_of("0123456789") == std::string::npos)
        {
            base = name.substr(0, blank + 1);
            if (!digits.empty())
            {
                // Only a leading zero sets a width: "Bass 07" goes on to "Bass 08" and later "Bass
                // 10", while "Bass 9" goes to "Bass 10" unpadded.
                if (digits.front() == '0')
                    width = digits.size();
                try
                {
                    // Digits beyond the range of int make stoi throw; the whole name then serves
                    // as the base, so none of its digits are lost.
                    counter = std::stoi(digits);
                }
                catch (const std::exception& e)
                {
                    AM_STD::log("Can't convert countStr for string '%s':%s", name.c_str(),
                                e.what());
                    base = name;
                    width = 0;
                    counter = 2;
                }
            }
        }
    }

    // A maxLength of zero or less becomes 0, which empties the stem and leaves the bare number.
    const size_t limit = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
    for (;; ++counter)
    {
        std::string number = std::to_string(counter);
        if (number.size() < width)
            number.insert(0, width - number.size(), '0');
        // Each round starts again from the full base, as the room left depends on the number's
        // length. With "Bassline" and a maxLength of 8, "Bassline 2" shrinks to "Bassli2", 7
        // characters. The extension is not counted.
        std::string stem = base;
        const auto lengthOf = [unit](const std::string& text)
        { return unit == LengthUnit::Bytes ? text.size() : characterCount(text); };
        // The last character may be longer than the excess: whole characters
        // go until the candidate fits.
        while (!stem.empty() && lengthOf(stem + number) >= limit)
            dropCharacters(stem, 1);
        const std::string candidate = stem + number;
        fs::path path = folder / (candidate + extension);
        if (!(taken ? taken(path) : occupied(path)))
            return path;
    }
}

} // namespace AM_STD

fs::path makeFilePath(const fs::path& folder, const std::string& name, const std::string& extension)
{
    if (!extension.empty() && extension.front() == '.')
        return folder / (name + extension);
    return folder / (name + "." + extension);
}

bool isValidFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    if (name.back() == ' ' || name.back() == '.')
        return false;
    for (size_t at = 0; at < name.size();)
    {
        // A length of 0 marks a malformed sequence; this test also keeps the loop from standing
        // still.
        const size_t length = AM_STD::utf8SequenceLength(name, at);
        if (length == 0 || !allowedSequence(name, at, length))
            return false;
        at += length;
    }
    return true;
}

// A result that is not empty passes isValidFileName: both use allowedSequence, and the trimming
// rules out the endings refused there. A change to one has to be matched in the other.
std::string sanitizeFileName(const std::string& name)
{
    std::string out;
    for (size_t at = 0; at < name.size();)
    {
        const size_t length = AM_STD::utf8SequenceLength(name, at);
        if (length == 0)
        {
            // Only one byte is skipped, so reading resumes at the next possible character: "a",
            // the byte FF, "b" gives "a b".
            out += ' ';
            ++at;
            continue;
        }
        if (!allowedSequence(name, at, length))
            out += ' ';
        else
            out.append(name, at, length);
        at += length;
    }
    // Trimming comes after the replacements because they can leave new blanks at the end: "Kick?."
    // turns into "Kick ." and then "Kick".
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}

void SetThreadName(pthread_t thread, const char* name)
{
    // A null name becomes an empty one, since a std::string must not be built from a null pointer.
    const std::string full = name ? name : "";
    AM_STD::log("thread name: %s", full.c_str());
    AM_Platform::setThreadName(thread, full);
}
