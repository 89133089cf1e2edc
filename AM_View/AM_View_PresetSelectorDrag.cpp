// The preset list as a drag source and a drop target: the marked presets as
// a file item (or one promised zip archive of them), the archive written on
// demand, the clean-up after the target moved the files, and the answer and
// the drop of presets or preset archives dragged onto the folder the list shows.
#include "AM_View/AM_View_PresetSelector.h"

#include "AM_Files/AM_FileNames.h"
#include "AM_Files/AM_FileView.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_View_PresetManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"
#include "presets/library/PresetFolderDrag.h"
#include "presets/library/PresetFolderZip.h"
#include "soundsets/AM_FileArchive.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace
{

constexpr uint32_t kShift = 1;
constexpr uint32_t kAlt = 8;
constexpr const char* kArchiveStem = "Presets";
constexpr const char* kArchiveExtension = ".zip";
constexpr const char* kExportError = "Export Presets Error";

// The module short name of the list a drag of this editor comes from;
// nothing for initiators that drag no presets of a list.
std::optional<std::string> initiatorModule(AM_Clipboard::Initiator* initiator)
{
    if (const auto* list = dynamic_cast<AM_View_PresetSelector*>(initiator))
        return list->sourceType();
    if (const auto* tree = dynamic_cast<PresetFolderDragSource*>(initiator))
        if (const ModulePresetList* source = tree->getDragPresetList())
            return source->moduleShortName;
    return std::nullopt;
}

// The session's file item of the list's type (type 3 also takes type 4).
AM_Clipboard::Item* findDroppedPresets(AM_DragDrop::Session& session, AM_Clipboard::Type type)
{
    if (AM_Clipboard::Item* item = findClipboardItem(session, type))
        return item;
    if (type == AM_Clipboard::Type::LibraryPresets)
        return findClipboardItem(session, static_cast<AM_Clipboard::Type>(4));
    return nullptr;
}

// A preset archive dragged in from outside: it is unpacked into the folder
// the list shows, as a drop onto that folder in the tree would.
bool holdsDroppedArchive(AM_DragDrop::Session& session)
{
    const AM_Clipboard::Item* item = findClipboardItem(session, AM_Clipboard::Type::ZipArchive);
    return item && !item->promised;
}

// An entry name not used yet: the file's entry name, else "stem 2.ext",
// "stem 3.ext"...
std::string uniqueEntryName(const fs::path& file, std::set<std::string>& used)
{
    const fs::path entry = zipEntryFileName(file);
    const std::string stem = entry.stem().string();
    const std::string extension = entry.extension().string();
    std::string name = entry.string();
    for (int counter = 2; used.count(name) != 0; ++counter)
        name = fmt::format("{} {}{}", stem, counter, extension);
    used.insert(name);
    return name;
}

} // namespace

AM_Clipboard::Type AM_View_PresetSelector::clipboardType(const ModulePresetList& list)
{
    const std::optional<AM_Clipboard::Type> type = toClipboardType(list);
    if (!type)
        throw std::runtime_error("unsupported type");
    return *type;
}

std::string AM_View_PresetSelector::sourceType() const
{
    return presetList ? presetList->moduleShortName : std::string();
}

// -------------------------------------------------------------- the source

bool AM_View_PresetSelector::beginListDrag()
{
    auto* window = dynamic_cast<AM_AGG_ViewMan*>(getViewMan());
    return window && window->beginClipboardDrag(this) != nullptr;
}

bool AM_View_PresetSelector::isItemShown(int32_t index) const
{
    if (index < 0 || rowsPerColumn <= 0)
        return false;
    if (horizontalLayout == 1)
        return index >= firstShown * rowsPerColumn &&
               index < (columns + firstShown) * rowsPerColumn;
    // Items fill the columns one after the other, as many to a column as the
    // list holds now: a drop has just added its presets, and the count of
    // the last drawing (rowCount) does not know them yet.
    const int32_t shownColumns = std::max(columns, 1);
    const int32_t rows = std::max((itemCount() + shownColumns - 1) / shownColumns, rowsPerColumn);
    const int32_t row = index % rows;
    return row >= firstShown && row < firstShown + rowsPerColumn;
}

void AM_View_PresetSelector::collectItems(AM_Clipboard::Clipboard& contents)
{
    if (!presetList)
        return;
    AM_Clipboard::Item item;
    item.category = AM_Clipboard::kCategoryFiles;
    if ((dragFlags & (kShift | kAlt)) == (kShift | kAlt))
    {
        item.type = AM_Clipboard::Type::ZipArchive;
        item.promised = true;
        item.content = static_cast<AM_Clipboard::Promiser*>(this);
        item.setValue(AM_Clipboard::kDropName, std::string(kArchiveStem) + kArchiveExtension);
        contents.items.push_back(std::move(item));
        return;
    }
    item.type = clipboardType(*presetList);
    const AM_ViewMan* viewMan = getViewMan();
    const AM_Point origin = viewMan ? viewMan->getWindowOffset() : AM_Point{0.0f, 0.0f};
    AM_Clipboard::Paths paths;
    std::vector<AM_Clipboard::Position> positions;
    const PresetListItems& items = presetList->getItems();
    const std::vector<PresetListItem*> shown =
        presetList->findItemsByFullPaths(presetList->markedPaths);
    for (const PresetListItem* found : shown)
    {
        if (!found)
            continue;
        AM_Clipboard::Position position;
        if (horizontalLayout == 1 && rowsPerColumn > 0 && columns > 0)
        {
            const auto index = static_cast<int32_t>(found - items.data());
            const float colW = bounds.w / static_cast<float>(columns);
            const int32_t column = index / rowsPerColumn;
            const int32_t row = index % rowsPerColumn;
            position.x = static_cast<float>(column) * colW + bounds.x + rowHeight / 2.0f -
                         std::trunc(static_cast<float>(firstShown) * colW);
            position.y = static_cast<float>(row) * rowHeight + bounds.y + rowHeight / 2.0f;
        }
        position.x += origin.x;
        position.y += origin.y;
        paths.push_back(found->getFullPath());
        positions.push_back(position);
    }
    item.content = std::move(paths);
    item.setValue(AM_Clipboard::kDropSource, AM_Clipboard::DropSource::PresetList);
    const std::string product =
        viewMan ? std::string(viewMan->getProductDescriptor().productName) : std::string();
    item.setValue(AM_Clipboard::kProduct, product.empty() ? presetList->productName : product);
    item.setValue(AM_Clipboard::kShortModuleType, presetList->moduleShortName);
    item.setValue(AM_Clipboard::kPathItemPositions, std::move(positions));
    contents.items.push_back(std::move(item));
}

void AM_View_PresetSelector::itemsMoved(const AM_Clipboard::Paths& paths, bool droppedHere)
{
    if (presetList && !droppedHere)
        presetList->removeMissingFiles(paths, 0);
}

void AM_View_PresetSelector::mouseDragDropFinished(int32_t result)
{
    AM_STD::log("AM_View_PresetSelector::mouseDragDropFinished(%d)", result);
    AM_STD::log("AM_View_PresetSelector::mouseDragDropFinished(%d) 2", result);
    invalidate();
    AM_STD::log("/ AM_View_PresetSelector::mouseDragDropFinished(%d)", result);
}

// ------------------------------------------------------------- the archive

std::optional<fs::path> AM_View_PresetSelector::freeArchivePath(const fs::path& folder)
{
    return AM_STD::uniquePath(
        folder, std::string(kArchiveStem) + kArchiveExtension,
        [](int counter)
        { return fmt::format("{} {}{}", kArchiveStem, counter, kArchiveExtension); },
        1);
}

bool AM_View_PresetSelector::exportZip(const std::vector<fs::path>& files, const fs::path& archive,
                                       fs::path* failed)
{
    // The views outlive the writer, which refers to their bytes until the
    // archive is written at its close.
    HeldArchiveViews held;
    AM_FileArchive::ZIP::Writer writer(kArchiveExtension);
    if (!writer.create(archive))
    {
        AM_logFormatted("ERROR: could not create zip archive at '{}'.", archive.string());
        return false;
    }
    std::set<std::string> used;
    for (const fs::path& file : files)
    {
        AM_FileView::Handle view = AM_FileView::viewOfFile(file);
        const std::string entry = uniqueEntryName(file, used);
        const bool read = view != nullptr;
        if (!read || !writer.addFile(fs::path(entry), view, false) ||
            !held.keep(writer, std::move(view)))
        {
            // An archive without one of the marked presets is no copy of
            // them: nothing is handed on rather than part of the presets.
            AM_logFormatted("ERROR: Could not add file '{}' to archive '{}'.", file.string(),
                            archive.string());
            writer.discard();
            // Only a file that could not be read is named: an archive that
            // could not be written (a full disk) is the archive's failure.
            if (failed && !read)
                *failed = file;
            return false;
        }
    }
    if (writer.close())
        return true;
    writer.discard();
    return false;
}

AM_Clipboard::Paths AM_View_PresetSelector::createPromisedFiles(AM_Clipboard::Item& item,
                                                                const fs::path& folder)
{
    (void)item;
    AM_Clipboard::Paths result;
    if (!presetList)
        return result;
    const std::optional<fs::path> archive = freeArchivePath(folder);
    if (!archive)
        return result;
    std::vector<fs::path> files;
    for (const fs::path& marked : presetList->markedPaths)
        files.push_back(marked);
    fs::path failed;
    boost::system::error_code error;
    if (exportZip(files, *archive, &failed) && fs::exists(*archive, error))
        result.push_back(*archive);
    else
        presetList->getViewMan().queueSimpleMessageBox(
            kExportError, failed.empty() ? "The archive of the selected presets could not be "
                                           "written to " +
                                               archive->string() + "."
                                         : "The preset file '" + failed.filename().string() +
                                               "' could not be read. No archive was made.");
    return result;
}

// ---------------------------------------------------------------- the target

AM_DragDrop::ReceiverResponse AM_View_PresetSelector::getDropAction(AM_DragDrop::Session& session)
{
    AM_DragDrop::ReceiverResponse response;
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || viewMan->isArchiveInstallRunning() || viewMan->checkPresetLibraryState())
        return response;
    if (AM_Clipboard::Initiator* initiator = session.getCore().contents.initiator)
    {
        const std::optional<std::string> source = initiatorModule(initiator);
        if (!presetList || !source || *source != presetList->moduleShortName)
            return response;
    }
    if (!presetList)
        return response;
    // A list of a kind without preset files takes no drop (clipboardType
    // throws for it).
    if (!toClipboardType(*presetList) ||
        (!findDroppedPresets(session, clipboardType(*presetList)) && !holdsDroppedArchive(session)))
        return response;
    if (presetList->getDatabase() && !presetList->hasReadyDatabase())
        return response;
    if (auto* folder = dynamic_cast<PresetFileFolder*>(presetList->getSelectedFolder()))
        folder->checkDrop(response, session);
    return response;
}

void AM_View_PresetSelector::dragLeft(AM_DragDrop::Session& session)
{
    (void)session;
    invalidate();
}

bool AM_View_PresetSelector::performDrop(AM_DragDrop::Session& session)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !presetList || viewMan->isArchiveInstallRunning() ||
        viewMan->checkPresetLibraryState())
        return false;
    auto* folder = dynamic_cast<PresetFileFolder*>(presetList->getSelectedFolder());
    if (!folder || !toClipboardType(*presetList))
        return false;
    const AM_Clipboard::Type type = clipboardType(*presetList);
    const bool result = folder->performDrop(session);
    AM_Clipboard::Item* item = findDroppedPresets(session, type);
    if (!item)
        return result;
    // Where the presets ended up: a copy or move answered "Keep Both" puts
    // them under free names beside the presets of their names ("Pad 2"
    // beside "Pad"), and those new presets are the ones to show.
    const std::vector<fs::path> paths =
        item->hasValue(AM_Clipboard::kResultingPaths)
            ? item->getValueAs<AM_Clipboard::Paths>(AM_Clipboard::kResultingPaths)
            : itemPaths(*item);
    for (const fs::path& path : paths)
    {
        const auto [found, index] = presetList->findItemIndexByPath(path);
        if (found && isItemShown(index))
        {
            invalidate();
            return result;
        }
    }
    if (!paths.empty())
    {
        computeRowsPerColumn();
        if (!presetList->findItemIndexByPath(paths.front()).first)
            AM_STD::log("makeCurrentPresetVisible failed. name: %s%s (%s:%d)",
                        paths.front().stem().string().c_str(),
                        paths.front().extension().string().c_str(),
                        "AM_View/AM_View_PresetSelectorDrag", static_cast<int32_t>(__LINE__));
        makeItemVisible(paths.front());
    }
    return result;
}
