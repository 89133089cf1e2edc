// Preset records, format codes, file-name rules, mark names and the folder
// condition texts.
#include "presetdb/AM_PresetRecords.h"

#include "AM_Files/AM_TextHelpers.h"
#include "presetdb/AM_Sqlite.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace AM_Presets
{

namespace
{

// The part of the text after its last "/".
std::string_view fileNamePart(std::string_view text)
{
    const size_t slash = text.find_last_of('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

// The file name's part from its last dot on; empty without a dot.
std::string_view extensionPart(std::string_view text)
{
    const std::string_view name = fileNamePart(text);
    const size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// Ties a stored format code to its extension, dot included. The table is read in both directions,
// and extensions are compared exactly, so .FXP is not .fxp.
struct FormatRow
{
    uint32_t code;
    const char* extension;
};

// Extensions in code order; the first five are the ones whose code the
// database derives from a file name.
const FormatRow kFormats[] = {
    {kFormatNative, ".qxp"},      {kFormatAudioUnit, ".aupreset"},
    {kFormatFxp, ".fxp"},         {kFormatVst3, ".vstpreset"},
    {kFormatTfx, ".tfx"},         {kFormatNks, ".nksf"},
    {kFormatNksEffect, ".nksfx"},
};
// Counts rows from the top of kFormats, so the row order matters: .nksf and .nksfx lie past it and
// get no code from a file name, yet isPresetFileExtension accepts them.
constexpr size_t kIndexedFormats = 5;

} // namespace

std::string joinDbPath(std::string_view a, std::string_view b)
{
    if (b.empty())
        return std::string(a);
    if (a.empty())
        return std::string(b);
    const bool aEnds = a.back() == kDbSeparator;
    const bool bStarts = b.front() == kDbSeparator;
    std::string out(a);
    if (aEnds && bStarts)
        out.append(b.substr(1));
    else if (!aEnds && !bStarts)
        out.append(1, kDbSeparator).append(b);
    else
        out.append(b);
    return out;
}

// The key is made from the name at the first call and kept; a name changed afterwards does not
// change it.
const std::u16string& PresetEntry::sortKey()
{
    if (key.empty())
        key = utf8ToWide(name);
    return key;
}

// Takes a path, a file name or a bare extension: Deep.fxp, .fxp and fxp give the same code.
// Unknown text gives kFormatNone.
uint32_t getPresetFormatFromExtension(std::string_view text)
{
    std::string extension(extensionPart(text));
    // No dot in the file name part: the whole text is tried as an extension, and the dot is added
    // below.
    if (extension.empty())
        extension.assign(text);
    if (extension.empty() || extension.front() != '.')
        extension.insert(extension.begin(), '.');
    for (size_t i = 0; i < kIndexedFormats; ++i)
        if (extension == kFormats[i].extension)
            return kFormats[i].code;
    return kFormatNone;
}

std::string getPresetFormatExtension(uint32_t format)
{
    for (const FormatRow& row : kFormats)
        if (row.code == format)
            return row.extension;
    return std::string();
}

bool isPresetFileExtension(const boost::filesystem::path& path)
{
    const std::string& text = path.string();
    const std::string_view extension = extensionPart(text);
    // Turns away names without an extension and those that end in a bare dot.
    if (extension.size() < 2)
        return false;
    for (const FormatRow& row : kFormats)
        if (extension == row.extension)
            return true;
    return false;
}

// macOS keeps resource forks on foreign file systems in companion files named "._" plus the file's
// name, which carry the same extension as the preset.
bool isNotResourceForkFile(const boost::filesystem::path& path)
{
    const std::string& text = path.string();
    return fileNamePart(text).substr(0, 2) != "._";
}

// Composed é gives e plus combining accent, and the reverse. Empty when there is no other form, as
// for plain ASCII, or when the text is not valid UTF-8.
std::string otherUnicodeForm(const std::string& text)
{
    const auto form = [&text](bool composed)
    {
        const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.c_str());
        // utf8proc allocates the result with malloc, so free must release it; it is null on
        // failure.
        const std::unique_ptr<utf8proc_uint8_t, void (*)(void*)> converted(
            composed ? utf8proc_NFC(bytes) : utf8proc_NFD(bytes), &std::free);
        return converted ? std::string(reinterpret_cast<const char*>(converted.get()))
                         : std::string();
    };
    const std::string composed = form(true);
    if (composed.empty())
        return std::string();
    const std::string other = composed != text ? composed : form(false);
    return other != text ? other : std::string();
}

// Only the last extension goes: Deep.v2.fxp gives Deep.v2. Without a dot the name stays whole.
std::string presetNameOf(const boost::filesystem::path& file)
{
    const std::string name = file.filename().string();
    return name.substr(0, name.find_last_of('.'));
}

const char* presetFieldColumn(int32_t field)
{
    switch (field)
    {
        case 1:
            return "author";
        case 2:
            return "desc";
        case 3:
            return "use";
        case 4:
            return "name";
        case 7:
            return "bank";
        default:
            return "";
    }
}

std::string favouriteMarkName(int32_t mark)
{
    if (mark == 0)
        return "Junk";
    if (mark >= 1 && mark <= 98)
        return "Favourite " + std::to_string(mark);
    if (mark == -1)
        return "None";
    return "?";
}

std::string escapeSqlQuotes(std::string_view text)
{
    return AM_Sqlite::doubleQuotes(text);
}

// For column path and folder \User\Bass the text is (path GLOB '\User\Bass\*' OR path =
// '\User\Bass'). The separator before the star keeps \User\Bassline out, and the brackets let
// callers add AND.
std::string folderPathCondition(std::string_view column, std::string_view dbFolderPath)
{
    std::string out = "(";
    out.append(column).append(" GLOB '").append(AM_Sqlite::escapeGlob(dbFolderPath));
    out.append("\\*' OR ").append(column).append(" = '").append(escapeSqlQuotes(dbFolderPath));
    out.append("')");
    return out;
}

// A path that ends in the separator, like the root, selects every path that starts with one.
std::string buildFolderPathCondition(std::string_view dbFolderPath, std::string_view column)
{
    if (!dbFolderPath.empty() && dbFolderPath.back() == kDbSeparator)
        return std::string(column) + " GLOB '\\*'";
    return folderPathCondition(column, dbFolderPath);
}

// The mark limit stands in the join condition: in WHERE it would drop presets without a mark,
// whose tagID is NULL. The text ends in WHERE, so a condition must follow.
const char* const kPresetListingSelect =
    "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p LEFT JOIN "
    "main.tagMap m ON m.presetID = p.presetID AND m.tagID < 10000 WHERE ";

std::string buildTagFolderQuery(int64_t tagID, bool includeJunk,
                                const std::optional<std::string>& dbFolderPath)
{
    std::string out = kPresetListingSelect;
    if (dbFolderPath)
        out.append(buildFolderPathCondition(*dbFolderPath, "p.path")).append(" AND ");
    // The tag is tested in a subquery, so the joined tagID column still shows the preset's mark
    // and not the tag searched for.
    out.append("p.presetID IN (SELECT m.presetID FROM main.tagMap m WHERE m.tagID=");
    out.append(std::to_string(tagID));
    // Mark 0 is junk; presets that carry it are excluded unless asked for.
    if (includeJunk)
        out.append(");");
    else
        out.append(") AND p.presetID NOT IN (SELECT m.presetID FROM main.tagMap m WHERE "
                   "m.tagID=0);");
    return out;
}

} // namespace AM_Presets
