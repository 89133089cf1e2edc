// The records the preset database hands out (a listed preset, a preset's
// metadata) and the rules every database operation shares: preset format
// codes and extensions, preset file names, mark names, database folder paths
// and the SQL condition texts that restrict a query to a folder.
//
// Database folder paths are the folders of the preset library's tree, not
// file-system paths: UTF-8 text with "\" between folders, the top of the tree
// being "\". File-system paths are boost paths with "/".
//
// Thread: any. Nothing here keeps state.
#pragma once

#include "presets/AM_PresetMetaData.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace AM_Presets
{

// The database folder path separator.
constexpr char kDbSeparator = '\\';

// True when a folder of that name (or a relative path of such names) can
// stand in a database folder path: a name holding the separator (a folder named "a\b" in a file
// manager) would read as the folder "b" inside "a", and the library would mix the two folders'
// presets and rename, move or delete the other one with it. Such a folder is left out of the
// library.
inline bool fitsDbPath(std::string_view folderName)
{
    return folderName.find(kDbSeparator) == std::string_view::npos;
}

// a and b joined with exactly one "\" between them; an empty b leaves a.
std::string joinDbPath(std::string_view a, std::string_view b);

// One preset as a listing returns it.
struct PresetEntry
{
    int64_t presetID = 0;
    std::string name;                   // the file name without extension, UTF-8
    std::string extension;              // ".qxp", ".fxp", ...; empty for format 0
    boost::filesystem::path folderPath; // the file-system folder; empty without a root
    std::string dbFolderPath;
    int32_t mark = -1; // the favourite or junk mark, -1 for none

    // The name as UTF-16, computed on the first request and kept.
    const std::u16string& sortKey();

private:
    std::u16string key;
};

using PresetEntryList = std::vector<std::unique_ptr<PresetEntry>>;

// Orders two sort keys: negative, zero or positive.
using PresetComparator = std::function<int32_t(const std::u16string&, const std::u16string&)>;

// The preset format codes.
enum PresetFormat : uint32_t
{
    kFormatNone = 0,
    kFormatNative = 1, // ".qxp"
    kFormatNks = 2,
    kFormatAudioUnit = 3,
    kFormatFxp = 4,
    kFormatVst3 = 5,
    kFormatNksEffect = 6,
    kFormatTfx = 7,
};

// The format code of an extension (or of a path's extension, or of a bare
// extension without its dot), compared with case. Only the formats the
// database indexes have codes here: ".nksf" and ".nksfx" give 0.
uint32_t getPresetFormatFromExtension(std::string_view pathOrExtension);
// The extension of a code with its dot, empty for any other code.
std::string getPresetFormatExtension(uint32_t format);
// True when the path's extension is one of the seven preset extensions.
bool isPresetFileExtension(const boost::filesystem::path& path);
// False for a file whose name begins with "._" (never scanned).
bool isNotResourceForkFile(const boost::filesystem::path& path);

// A preset's name: its file name up to the last dot.
std::string presetNameOf(const boost::filesystem::path& file);

// The text in the other Unicode form: composed (NFC) where it is not, else
// decomposed (NFD); another system may write a preset's name in either.
// Empty when both forms are the text itself (plain ASCII, say) or when the
// text is no valid UTF-8.
std::string otherUnicodeForm(const std::string& text);

// The column of main.presets a field code names: 1 "author", 2 "desc",
// 3 "use", 4 "name", 7 "bank"; the empty text for any other code.
const char* presetFieldColumn(int32_t field);

// "Junk" for 0, "Favourite N" for 1..98, "None" for -1, "?" otherwise.
std::string favouriteMarkName(int32_t mark);

// The text with every single quote doubled, for a quoted SQL literal.
std::string escapeSqlQuotes(std::string_view text);
// The condition that holds for the column values of the folder and of every
// folder below it; for the top path "\" the condition every path meets.
std::string buildFolderPathCondition(std::string_view dbFolderPath, std::string_view column);
// The same without the top-path special case.
std::string folderPathCondition(std::string_view column, std::string_view dbFolderPath);
// The listing query (five columns, as queryPresets reads them) of the
// presets that carry the tag, optionally inside a folder, junk left out
// unless includeJunk.
std::string buildTagFolderQuery(int64_t tagID, bool includeJunk,
                                const std::optional<std::string>& dbFolderPath);

// The listing query's head: the five columns with the preset's mark joined.
extern const char* const kPresetListingSelect;

} // namespace AM_Presets
