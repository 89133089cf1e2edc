// Favourites files dropped or pasted onto the favourite folders: finding
// the file (writing a promised one into a private folder of this process),
// answering the drop check from the marks the file holds, and importing it
// after asking what to do with the favourites already there.
#include "presets/library/PresetFavouriteFolders.h"

#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/AM_Dialog.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabase.h"
#include "presetdb/AM_PresetRecords.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetCategorySupport.h"
#include "presets/library/PresetFolderDrag.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace
{

constexpr int32_t kJunkMark = 0;
// The style of the import question: a box without an icon.
constexpr int kQuestionStyle = 2;

// The marks whose lists the file holds, each once, in file order; lists of
// names that stand for no mark are left out.
std::vector<int32_t> marksOfFile(const AM_Presets::FavouritesFileContents& contents)
{
    std::vector<int32_t> marks;
    for (int32_t mark : contents.marks)
        if (mark >= 0 && std::find(marks.begin(), marks.end(), mark) == marks.end())
            marks.push_back(mark);
    return marks;
}

// The file of the item read, or none when it cannot be.
std::optional<AM_Presets::FavouritesFileContents> readDroppedFile(AM_Clipboard::Item& item,
                                                                  fs::path& path)
{
    const std::optional<fs::path> file = favouritesFilePathOfItem(item);
    if (!file)
        return std::nullopt;
    path = *file;
    AM_Presets::FavouritesFileContents contents = AM_Presets::Database::readFavouritesFile(path);
    if (contents.error)
    {
        AM_logFormatted("Can't read favourites file '{}': {}", path.string(), *contents.error);
        return std::nullopt;
    }
    return contents;
}

// The promised file's private folder goes once the drop is done with it; a
// later paste of the same item has the promise written anew.
void forgetDeliveredFile(AM_Clipboard::Item& item)
{
    if (!item.promised)
        return;
    if (const auto delivered = item.findText(AM_Clipboard::kPromisedPath);
        delivered && !delivered->empty())
        AM_Clipboard::removePromiseOperationFolder(fs::path(*delivered).parent_path());
    item.setValue(AM_Clipboard::kPromisedPath, std::string());
}

std::string importTitle(std::optional<int32_t> fileMark, std::optional<int32_t> targetMark)
{
    using AM_Presets::favouriteMarkName;
    if (targetMark && fileMark == targetMark)
        return fmt::format("Import {}", favouriteMarkName(*targetMark));
    if (targetMark)
        return fmt::format("Import {} to {}", favouriteMarkName(*fileMark),
                           favouriteMarkName(*targetMark));
    if (fileMark)
        return fmt::format("Import {}", favouriteMarkName(*fileMark));
    return "Import all Favourites";
}

} // namespace

std::optional<fs::path> favouritesFilePathOfItem(AM_Clipboard::Item& item)
{
    if (!item.promised)
    {
        const std::vector<fs::path> paths = itemPaths(item);
        return paths.empty() ? std::nullopt : std::optional<fs::path>(paths.back());
    }
    // A delivered file goes with the promises folder when the same drag
    // leaves the editor (its files are made there anew): it is delivered
    // again then.
    boost::system::error_code missing;
    if (const auto delivered = item.findText(AM_Clipboard::kPromisedPath);
        delivered && !delivered->empty() && fs::is_regular_file(*delivered, missing))
        return fs::path(*delivered);
    // A private folder of this process for this one delivery: nothing of
    // another instance or user is touched, and nobody can plant the file.
    fs::path folder;
    try
    {
        folder = AM_Clipboard::makePromiseOperationFolder();
        const AM_Clipboard::Paths written = AM_Clipboard::Item::fulfilPromise(item, folder);
        if (written.empty())
            throw std::runtime_error("the promise delivered no file");
        item.setValue(AM_Clipboard::kPromisedPath, written.back().string());
        return written.back();
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: Can't create temp file {} - {}", folder.string(), e.what());
        if (!folder.empty())
            AM_Clipboard::removePromiseOperationFolder(folder);
    }
    return std::nullopt;
}

void favouritesDropCheck(AM_DragDrop::Session& session, AM_Clipboard::Item& item,
                         AM_DragDrop::ReceiverResponse& response, std::optional<int32_t> targetMark)
{
    fs::path path;
    const auto contents = readDroppedFile(item, path);
    if (!contents)
        return;
    const std::vector<int32_t> marks = marksOfFile(*contents);
    if (targetMark)
    {
        if (marks.size() != 1)
            return;
        response.number = 1;
        chooseLabelledEffect(response, session, kImportMask);
        response.message =
            marks.front() == *targetMark
                ? std::string("Import %1")
                : fmt::format("Import {} to %1", AM_Presets::favouriteMarkName(marks.front()));
        response.insert = AM_Presets::favouriteMarkName(*targetMark);
        return;
    }
    // A file without a list of a mark has nothing to import.
    if (marks.empty() || (marks.size() == 1 && marks.front() == kJunkMark))
        return;
    response.number = 1;
    chooseLabelledEffect(response, session, kImportMask);
    response.message = "Import Favourites";
}

void importDroppedFavourites(AM_Clipboard::Item& item, std::optional<int32_t> targetMark,
                             ModulePresetList& list, uint32_t ask)
{
    fs::path path;
    const auto contents = readDroppedFile(item, path);
    if (!contents)
    {
        // NOLINTNEXTLINE(bugprone-unused-raii): the box shows and closes in the constructor
        AM_Dialog("Import Favourties", "Can't import Favourites file", {"OK"}, 0);
        forgetDeliveredFile(item);
        return;
    }
    const std::vector<int32_t> marks = marksOfFile(*contents);
    std::optional<int32_t> fileMark;
    if (marks.size() == 1)
        fileMark = marks.front();
    // Without a list of a mark a "Replace" would only take every favourite
    // away: such a file imports nothing.
    else if (targetMark || marks.empty())
    {
        forgetDeliveredFile(item);
        return;
    }

    std::string replaceLabel = "Replace";
    if (!targetMark && fileMark)
        replaceLabel += " Fav " + std::to_string(*fileMark);
    const std::string choice =
        ask == 0 ? std::string("Merge")
                 : AM_Dialog(importTitle(fileMark, targetMark), "What to do with old Favourites?",
                             {replaceLabel, "Merge", "Stop"}, kQuestionStyle)
                       .choice();
    const bool replace = choice == replaceLabel;
    if (replace || choice == "Merge")
    {
        if (replace && !targetMark)
            targetMark = fileMark;
        const auto unsignedMark = [](std::optional<int32_t> mark)
        { return mark ? std::optional<uint32_t>(static_cast<uint32_t>(*mark)) : std::nullopt; };
        list.importFavouritesFile(path, replace, unsignedMark(fileMark), unsignedMark(targetMark));
    }
    forgetDeliveredFile(item);
}
