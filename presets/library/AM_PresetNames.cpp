// Trimming typed names, the check of a new preset's name, names in another
// Unicode form and the next free generation of a name.
#include "presets/library/AM_PresetNames.h"

#include "AM_Files/AM_FileNames.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "presetdb/AM_PresetRecords.h"
#include "presets/library/AM_LibraryFiles.h"

#include <boost/filesystem/operations.hpp>
#include <utf8proc.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <memory>

namespace
{

// The composed (NFC) form; empty when the text is no valid UTF-8.
std::string composedForm(const std::string& text)
{
    // utf8proc_NFC returns a malloc'd string, hence std::free as the deleter, and null for invalid
    // UTF-8. It reads up to the first NUL byte.
    const std::unique_ptr<utf8proc_uint8_t, void (*)(void*)> form(
        utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str())), &std::free);
    return form ? std::string(reinterpret_cast<const char*>(form.get())) : std::string();
}

// The length of the blank at `at`: an ASCII white-space byte, or a space of
// another script (the full-width space an input method types, the no-break
// space); 0 for anything else.
size_t blankLength(const std::string& text, size_t at)
{
    // The cast matters: std::isspace has undefined behaviour for a negative char, which bytes from
    // 0x80 up are where char is signed.
    if (std::isspace(static_cast<unsigned char>(text[at])))
        return 1;
    const size_t length = AM_STD::utf8SequenceLength(text, at);
    if (length < 2)
        return 0;
    utf8proc_int32_t code = 0;
    utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                     static_cast<utf8proc_ssize_t>(length), &code);
    return utf8proc_category(code) == UTF8PROC_CATEGORY_ZS ? length : 0;
}

} // namespace

std::string trimmedName(const std::string& text)
{
    size_t first = 0, last = text.size();
    while (first < last)
    {
        const size_t blank = blankLength(text, first);
        if (blank == 0)
            break;
        first += blank;
    }
    // The last character starts at the last byte that continues nothing.
    while (last > first)
    {
        // Walks back over continuation bytes (10xxxxxx) to the byte that starts the character.
        // U+3000 is E3 80 80, so start ends at last - 3.
        size_t start = last - 1;
        while (start > first && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        // The blank must fill the whole stretch up to last. A space followed by a stray
        // continuation byte gives 1 against 2 and stays, so no malformed tail is cut off.
        if (blankLength(text, start) != last - start)
            break;
        last = start;
    }
    return text.substr(first, last - first);
}

bool isNewPresetFileName(const std::string& name)
{
    return isValidFileName(name) && AM_Presets::isNotResourceForkFile(name);
}

std::string nameWithoutBackslashes(const boost::filesystem::path& path)
{
    std::string name = path.filename().string();
    std::replace(name.begin(), name.end(), '\\', ' ');
    return name;
}

std::optional<boost::filesystem::path>
sameFileInOtherUnicodeForm(const boost::filesystem::path& path)
{
    namespace fs = boost::filesystem;
    const std::string fileName = path.filename().string();
    // ASCII text has the same bytes in either form, so the folder need not be read. A file at the
    // exact path also ends the search, before any look-alike is considered.
    if (std::all_of(fileName.begin(), fileName.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }) ||
        somethingAt(path))
        return std::nullopt;
    const std::string wanted = composedForm(fileName);
    // Without this return an invalid name would match any other invalid name in the folder, since
    // both compose to the empty string.
    if (wanted.empty())
        return std::nullopt;
    boost::system::error_code ec;
    // A folder that cannot be opened, or an error while stepping through it, ends the loop through
    // ec and gives none instead of throwing.
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string other = it->path().filename().string();
        // Composing both sides makes the match work in either direction: "é" stored as C3 A9 or as
        // 65 CC 81 composes to C3 A9.
        if (other != fileName && composedForm(other) == wanted)
            return it->path();
    }
    return std::nullopt;
}

boost::filesystem::path
makeGenerationalName(const boost::filesystem::path& folder, const std::string& name,
                     uint64_t maxNameLength, const std::string& extension,
                     const std::function<bool(const boost::filesystem::path&)>& taken)
{
    constexpr uint64_t kNoLimit = static_cast<uint64_t>(std::numeric_limits<int>::max());
    // The limit is passed on as an int, so a larger value must be capped before the cast. Both 0
    // and 3000000000 become 2147483647.
    const uint64_t limit =
        maxNameLength == 0 || maxNameLength > kNoLimit ? kNoLimit : maxNameLength;
    return AM_STD::nextNumberedPath(folder, name, static_cast<int>(limit), extension, taken,
                                    AM_STD::LengthUnit::Bytes);
}

std::string failedItemsText(const std::vector<std::string>& names, size_t tried,
                            const char* singular, const char* plural, const std::string& action,
                            const std::string& reason)
{
    constexpr size_t kNamed = 4;
    // The noun follows the number tried, not the number failed: one failure out of five still
    // reads "1 of 5 presets".
    std::string text = std::to_string(names.size()) + " of " + std::to_string(tried) + " " +
                       (tried == 1 ? singular : plural) + " " + action + ": ";
    for (size_t k = 0; k < names.size() && k < kNamed; ++k)
        text += (k == 0 ? "'" : ", '") + names[k] + "'";
    // With six names the first four are quoted and the text goes on with " and 2 more".
    if (names.size() > kNamed)
        text += " and " + std::to_string(names.size() - kNamed) + " more";
    return text + ".\n" + reason + ".";
}
