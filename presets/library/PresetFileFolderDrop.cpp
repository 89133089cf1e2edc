// Drops onto file folders: what a drag or paste of archives, folders and
// presets would do there, and doing it; the checks that dropped files belong
// to this product and module; a file folder as clipboard items.
#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_DragDrop.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/AM_PresetFileType.h"
#include "presets/library/AM_LibraryFiles.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"
#include "presets/library/PresetFolderDrag.h"
#include "presets/library/PresetFolderZip.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace
{

using AM_DragDrop::Effect::kAny;
using AM_DragDrop::Effect::kCopy;
using AM_DragDrop::Effect::kMove;

constexpr const char* kDragDropError = "Drag & Drop Error";
// Presets of the patch library also come as this type.
constexpr auto kOtherLibraryPresets = static_cast<AM_Clipboard::Type>(4);

std::string withoutTrailingSeparator(const fs::path& path)
{
    std::string text = path.string();
    if (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

bool isFitting(uint32_t code)
{
    return code == AM_Parser::kFits || code == AM_Parser::kAcceptedNonPreset;
}

void dragDropError(const char* text)
{
    AM_Dialog(kDragDropError, text, {"OK"}, 0);
}

// Whether the item's files lie on the directory's volume; none when that
// cannot be told (an item whose content is no list of paths among them).
std::optional<bool> sameVolumeOf(const AM_Clipboard::Item& item, const fs::path& directory)
{
    try
    {
        return AM_Clipboard::Item::isOnSameVolume(item, directory);
    }
    catch (const AM_BadCast&)
    {
        return std::nullopt;
    }
}

// What a drop check decided before the effect is chosen.
struct DropOffer
{
    uint32_t wanted = 0;
    bool duplicate = false;
    std::optional<bool> sameVolume;
};

// The preset items a file folder takes: the list's own type and, for the
// patch library, type 4 too.
std::vector<AM_Clipboard::Item*> presetItemsOf(AM_DragDrop::Session& session,
                                               const ModulePresetList& list)
{
    std::vector<AM_Clipboard::Item*> found;
    const std::optional<AM_Clipboard::Type> type = toClipboardType(list);
    if (!type)
        return found;
    if (AM_Clipboard::Item* item = findClipboardItem(session, *type))
        found.push_back(item);
    if (*type == AM_Clipboard::Type::LibraryPresets)
        if (AM_Clipboard::Item* item = findClipboardItem(session, kOtherLibraryPresets))
            found.push_back(item);
    return found;
}

void offerFolders(const AM_Clipboard::Item& folders, const fs::path& directory,
                  AM_DragDrop::ReceiverResponse& response, DropOffer& offer)
{
    if (folders.promised)
    {
        response.number = 1;
        offer.wanted = kCopy;
        return;
    }
    const std::vector<fs::path> paths = itemPaths(folders);
    const auto count = static_cast<uint32_t>(paths.size());
    offer.sameVolume = sameVolumeOf(folders, directory);
    if (count == 1 &&
        sameEntry(fs::path(withoutTrailingSeparator(paths[0])).parent_path(), directory))
    {
        response.number = count;
        offer.wanted = kCopy;
        offer.duplicate = true;
        return;
    }
    bool copy = true;
    bool move = true;
    for (const fs::path& path : paths)
    {
        if (sameEntry(path, directory))
            copy = move = false;
        else if (isInsideFolder(directory, path))
            move = false;
    }
    if (!copy)
        return;
    response.number = count;
    offer.wanted = kCopy | (move ? kMove : 0);
}

void offerPresets(const std::vector<AM_Clipboard::Item*>& presets, const fs::path& directory,
                  AM_DragDrop::Session& session, AM_DragDrop::ReceiverResponse& response,
                  DropOffer& offer)
{
    if (presets.front()->promised)
    {
        response.number += 1;
        offer.wanted = kCopy;
        return;
    }
    uint32_t count = 0;
    uint32_t here = 0;
    for (const AM_Clipboard::Item* item : presets)
        for (const fs::path& path : itemPaths(*item))
        {
            ++count;
            here += sameEntry(path.parent_path(), directory) ? 1 : 0;
        }
    offer.sameVolume = sameVolumeOf(*presets.front(), directory);
    const AM_DragDrop::SessionCore& core = session.getCore();
    const uint32_t allowed = core.contents.allowedEffects;
    const bool modifier = (core.modifiers & AM_DragDrop::Modifier::kControl) != 0;
    offer.duplicate = false;
    response.number = count;
    if ((allowed & kCopy) && (modifier || !(allowed & kMove)))
    {
        offer.wanted = kCopy;
        offer.duplicate = here == count;
    }
    else if ((allowed & kMove) && here < count)
    {
        offer.wanted = kCopy | kMove;
        response.number = count - here;
    }
    else
        offer.wanted = 0;
}

// Folders and presets dropped together (chosen together in a file manager):
// the drop takes them all or none, so it offers what both allow, counts both
// and duplicates only when both would.
void joinPresetOffer(const std::vector<AM_Clipboard::Item*>& presets, const fs::path& directory,
                     AM_DragDrop::Session& session, AM_DragDrop::ReceiverResponse& response,
                     DropOffer& offer)
{
    AM_DragDrop::ReceiverResponse presetResponse;
    DropOffer presetOffer;
    offerPresets(presets, directory, session, presetResponse, presetOffer);
    response.number += presetResponse.number;
    offer.wanted &= presetOffer.wanted;
    offer.duplicate = offer.duplicate && presetOffer.duplicate;
    if (offer.sameVolume && presetOffer.sameVolume)
        offer.sameVolume = *offer.sameVolume && *presetOffer.sameVolume;
    else if (!offer.sameVolume)
        offer.sameVolume = presetOffer.sameVolume;
}

// Folders or presets dropped with archives (chosen together in a file
// manager): the archives are unpacked, never moved, and what comes with them
// is copied in beside what they hold, so the drop offers the unpack when that
// may be copied here, counting it too.
void joinToArchives(const AM_DragDrop::ReceiverResponse& besideResponse,
                    const DropOffer& besideOffer, AM_DragDrop::ReceiverResponse& response,
                    DropOffer& offer)
{
    if ((besideOffer.wanted & kCopy) == 0)
        offer.wanted = 0;
    else
        response.number += besideResponse.number;
}

// Adds the item's paths, checked first for this product and module unless
// this editor's own lists dragged them (presets of type 4 are always
// checked); false, the reason told, when the check refuses them.
bool addCheckedPresetPaths(const AM_Clipboard::Item& presets, const ModulePresetList& list,
                           bool fromHere, std::vector<fs::path>& paths)
{
    if ((presets.type == kOtherLibraryPresets || !fromHere) && !checkPresetDrop(list, presets))
        return false;
    const std::vector<fs::path> more = itemPaths(presets);
    paths.insert(paths.end(), more.begin(), more.end());
    return true;
}

// The paths the item's promiser delivered into the folder; none (logged)
// when the promiser failed.
std::vector<fs::path> deliverPromise(AM_Clipboard::Item& item, const fs::path& folder)
{
    try
    {
        return AM_Clipboard::Item::fulfilPromise(item, folder);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: promised items for '{}' were not delivered - {}", folder.string(),
                        e.what());
        return {};
    }
}

// The dropped files below the delivered paths (walked recursively).
std::vector<fs::path> regularFilesBelow(const std::vector<fs::path>& delivered)
{
    std::vector<fs::path> files;
    for (const fs::path& path : delivered)
    {
        boost::system::error_code ec;
        if (fs::is_regular_file(path, ec))
            files.push_back(path);
        if (!fs::is_directory(path, ec))
            continue;
        for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            if (fs::is_regular_file(it->symlink_status()))
                files.push_back(it->path());
    }
    return files;
}

} // namespace

bool isInsideFolder(const fs::path& directory, const fs::path& draggedPath)
{
    const std::string parent =
        withoutTrailingSeparator(fs::path(withoutTrailingSeparator(directory)).parent_path());
    return parent.rfind(withoutTrailingSeparator(draggedPath), 0) == 0;
}

bool checkFolderDrop(const std::vector<fs::path>& folders, const std::string& productName,
                     const std::string& moduleName)
{
    for (const fs::path& folder : folders)
    {
        boost::system::error_code ec;
        fs::recursive_directory_iterator it(folder, ec), end;
        for (; !ec && it != end; it.increment(ec))
        {
            if (fs::is_directory(it->symlink_status()) ||
                it->path().filename().string().rfind('.', 0) == 0)
                continue;
            AM_Parser::TypeScanResult result;
            AM_Parser::scanFileTypeOfFile(result, it->path().string(), productName, moduleName);
            const uint32_t code = AM_Parser::importFit(result);
            if (isFitting(code))
                continue;
            dragDropError(code == AM_Parser::kOtherProduct
                              ? "Folder contains presets designed for a different product."
                          : code == AM_Parser::kOtherModule
                              ? "Folder contains presets designed for a different module."
                          : code == AM_Parser::kUnreadable ? "Folder files can't be accessed."
                                                           : "Folder contains files of unknown "
                                                             "format.");
            return false;
        }
        if (ec)
        {
            AM_logFormatted("ERROR: checkFolderDrop can't walk '{}' - {}", folder.string(),
                            ec.message());
            dragDropError("Folder files can't be accessed.");
            return false;
        }
    }
    return true;
}

bool checkPresetDrop(const ModulePresetList& list, const AM_Clipboard::Item& item)
{
    for (const fs::path& path : itemPaths(item))
    {
        AM_Parser::TypeScanResult result;
        AM_Parser::scanFileTypeOfFile(result, path.string(), list.productName,
                                      list.moduleTypeShortName);
        const uint32_t code = AM_Parser::importFit(result);
        if (isFitting(code))
            continue;
        dragDropError(code == AM_Parser::kOtherProduct
                          ? "Presets in drag are designed for a different product."
                      : code == AM_Parser::kOtherModule
                          ? "Presets in drag are designed for a different module."
                      : code == AM_Parser::kUnreadable ? "Files can't be accessed."
                                                       : "Files of unknown format.");
        return false;
    }
    return true;
}

// ------------------------------------------------------------ PresetFileFolder

void PresetFileFolder::checkDrop(AM_DragDrop::ReceiverResponse& response,
                                 AM_DragDrop::Session& session)
{
    response = AM_DragDrop::ReceiverResponse();
    DropOffer offer;
    bool withFolders = false;
    bool withArchives = false;
    AM_Clipboard::Item* folders = findClipboardItem(session, AM_Clipboard::Type::Folders);
    if (AM_Clipboard::Item* zip = findClipboardItem(session, AM_Clipboard::Type::ZipArchive))
    {
        if (!zip->promised)
        {
            response.number = static_cast<uint32_t>(itemPaths(*zip).size());
            offer.wanted = kAny;
            withArchives = true;
            if (folders && !folders->promised)
            {
                AM_DragDrop::ReceiverResponse besideResponse;
                DropOffer besideOffer;
                offerFolders(*folders, getDirectory(), besideResponse, besideOffer);
                joinToArchives(besideResponse, besideOffer, response, offer);
            }
        }
    }
    else if (folders)
    {
        offerFolders(*folders, getDirectory(), response, offer);
        withFolders = true;
    }
    if (const ModulePresetList* list = getOwnerList())
    {
        const std::vector<AM_Clipboard::Item*> presets = presetItemsOf(session, *list);
        if (!presets.empty() && withFolders)
            joinPresetOffer(presets, getDirectory(), session, response, offer);
        else if (!presets.empty() && withArchives)
        {
            AM_DragDrop::ReceiverResponse besideResponse;
            DropOffer besideOffer;
            offerPresets(presets, getDirectory(), session, besideResponse, besideOffer);
            joinToArchives(besideResponse, besideOffer, response, offer);
        }
        else if (!presets.empty())
            offerPresets(presets, getDirectory(), session, response, offer);
    }
    const uint32_t effect = AM_DragDrop::Session::chooseDropEffect(response, session, offer.wanted,
                                                                   offer.sameVolume.value_or(true));
    if (effect == kCopy)
        response.message = offer.duplicate ? "Duplicate" : "Copy To %1";
    else if (effect == kMove)
        response.message = "Move To %1";
    else if (effect == kAny)
        response.message = "Unpack In %1";
    if (effect == kCopy || effect == kMove || effect == kAny)
        response.insert = offer.duplicate && effect == kCopy ? std::string() : getFileNameRef();
}

namespace
{

// Step 4 of a drop: the effect the check chose, on the collected paths.
bool applyDropEffect(ModulePresetList& list, PresetFileFolder& folder, uint32_t effect,
                     const std::vector<fs::path>& paths, AM_Clipboard::Item* dropped)
{
    if (effect == kMove || effect == kCopy)
    {
        std::vector<fs::path> resulting;
        const bool done = effect == kMove ? list.moveItemsTo(paths, folder, &resulting)
                                          : list.copyItemsTo(paths, folder, &resulting);
        if (dropped)
            dropped->setValue(AM_Clipboard::kResultingPaths, AM_Clipboard::Paths(resulting));
        return done;
    }
    if (effect == kAny)
        return list.addFilesInPlace(paths);
    return false;
}

// Step 5: archives or folders came in, so the tree is read again.
void refreshAfterFolderDrop(ModulePresetList& list)
{
    if (list.hasReadyDatabase())
        list.getDatabase()->impl().rebuildFolderCache();
    list.rebuildDomainFolders();
    list.broadcastFoldersChanged();
    list.announcePresetsChanged();
}

} // namespace

bool PresetFileFolder::performDrop(AM_DragDrop::Session& session)
{
    ModulePresetList* list = getOwnerList();
    if (!list)
        return false;
    const fs::path directory = getDirectory();
    const uint32_t effect = session.getCore().response.effect;
    const bool fromHere = session.getCore().contents.initiator != nullptr;
    std::vector<fs::path> paths;
    AM_Clipboard::Item* dropped = nullptr;
    // Folders and presets dropped with archives, copied in once these are
    // unpacked.
    std::vector<fs::path> beside;
    AM_Clipboard::Item* besideItem = nullptr;
    bool refresh = false;
    bool received = false;
    if (AM_Clipboard::Item* zip = findClipboardItem(session, AM_Clipboard::Type::ZipArchive))
    {
        if (zip->promised)
            return false;
        AM_Clipboard::Item* folders = findClipboardItem(session, AM_Clipboard::Type::Folders);
        if (folders && !folders->promised)
        {
            if (!checkFolderDrop(itemPaths(*folders), list->productName, list->moduleTypeShortName))
                return false;
            beside = itemPaths(*folders);
            besideItem = folders;
        }
        for (AM_Clipboard::Item* presets : presetItemsOf(session, *list))
        {
            if (presets->promised)
                continue;
            if (!addCheckedPresetPaths(*presets, *list, fromHere, beside))
                return false;
            besideItem = besideItem ? besideItem : presets;
        }
        bool unpacked = true;
        for (const fs::path& archive : itemPaths(*zip))
            unpacked = unpackPresetZip(archive, directory, paths, list->productName,
                                       list->moduleTypeShortName) &&
                       unpacked;
        // An archive refused (the box said why) takes what came with it along.
        if (!unpacked)
            beside.clear();
        refresh = true;
    }
    else
    {
        // Folders and presets may come together: every check is done before
        // anything is written, and one transfer then takes all their paths.
        AM_Clipboard::Item* folders = findClipboardItem(session, AM_Clipboard::Type::Folders);
        if (folders && !folders->promised)
        {
            if (!checkFolderDrop(itemPaths(*folders), list->productName, list->moduleTypeShortName))
                return false;
            paths = itemPaths(*folders);
            dropped = folders;
        }
        refresh = folders != nullptr;
        for (AM_Clipboard::Item* presets : presetItemsOf(session, *list))
        {
            if (presets->promised && presets->type != kOtherLibraryPresets)
            {
                const std::vector<fs::path> delivered = deliverPromise(*presets, directory);
                list->registerReceivedFiles(delivered, sourcesOfPromisedFiles(*presets, delivered));
                received = received || !delivered.empty();
                continue;
            }
            if (!addCheckedPresetPaths(*presets, *list, fromHere, paths))
                return false;
            dropped = dropped ? dropped : presets;
        }
        if (folders && folders->promised)
        {
            const std::vector<fs::path> files =
                regularFilesBelow(deliverPromise(*folders, directory));
            list->registerReceivedFiles(files, sourcesOfPromisedFiles(*folders, files));
            received = received || !files.empty();
        }
    }
    // A move or copy may rebuild the tree and with it this folder: from
    // there on only the list and the copies above are used. An unpack's
    // scan leaves the tree, so what came with archives is copied after.
    const bool done = !paths.empty() && applyDropEffect(*list, *this, effect, paths, dropped);
    const bool copiedBeside = effect == kAny && !beside.empty() &&
                              applyDropEffect(*list, *this, kCopy, beside, besideItem);
    if (refresh)
        refreshAfterFolderDrop(*list);
    return done || received || copiedBeside;
}

void PresetFileFolder::addClipboardItems(std::vector<AM_Clipboard::Item>& items,
                                         AM_Clipboard::Promiser* promiser, uint32_t kind)
{
    if (kind == kClipboardZip)
    {
        PresetFolder::addClipboardItems(items, promiser, kind);
        return;
    }
    if (kind != kClipboardFolder && kind != kClipboardFavourites)
        return;
    AM_Clipboard::Item item;
    item.category = AM_Clipboard::kCategoryFiles;
    item.type = AM_Clipboard::Type::Folders;
    item.content = AM_Clipboard::Paths{getDirectory()};
    items.push_back(std::move(item));
}

bool PresetFileFolder::writePromisedItem(AM_Clipboard::Item& /*item*/, const fs::path& targetPath)
{
    std::string leftOut;
    const bool packed = packDirectoryZip(getDirectory(), targetPath, &leftOut);
    // Queued, not shown at once: the drop target waits for the archive
    // while this runs, and the editor shows the box at its next tick. An
    // archive that could not be made is told as well, not only logged.
    if (ModulePresetList* list = getOwnerList())
    {
        if (!packed)
            list->getViewMan().queueSimpleMessageBox(
                kFolderZipErrorTitle, folderZipFailureText(getNameRef(), targetPath, {}));
        else if (!leftOut.empty())
            list->getViewMan().queueSimpleMessageBox(kPackLeftOutTitle, leftOut);
    }
    return packed;
}

uint32_t PresetFileFolder::getDragEffects(uint32_t /*kind*/)
{
    return kFileFolderDragEffects;
}
