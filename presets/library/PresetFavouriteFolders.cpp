// The favourite and junk folders and the favourites parent: counting and
// listing by mark, marking dropped presets and folders, the delete action,
// and offering the marks as favourites files.
#include "presets/library/PresetFavouriteFolders.h"

#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/AM_Dialog.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetCategorySupport.h"
#include "presets/library/PresetFolderDrag.h"
#include "presets/library/PresetFolderQueries.h"

#include <fmt/format.h>

namespace fs = boost::filesystem;

namespace
{

// Shows presets by favourite mark and turns drops, menu actions and exports into changes or files
// of marks. A folder for one mark translates its number into a tag ID for its queries, while
// changes to marks go through the owner list with the mark number itself. A drop runs in two
// steps: the check fills in the response, and the drop reads the session afresh and does the work.
// The parent folder handles favourites files for all marks at once and takes no presets or
// folders.
constexpr const char* kFavouritesName = "Favourites";
constexpr const char* kFavouritesExtension = ".vexo-fav";
constexpr const char* kParentIcon = "BrowserIcon-FavFolder";
constexpr int32_t kJunkMark = 0;
// Given to the owner list in place of a mark to take the marks off presets; it also has an icon of
// its own.
constexpr int32_t kNoMark = -1;
// Limits only the icon lookup in this code; the queries and the marking do not test against it.
constexpr int32_t kHighestMark = 98;

// The tag ID of the mark: the tag of that number in the tag model's first
// group, else the number itself.
int64_t markTagID(const ModulePresetList& list, int32_t mark)
{
    const AM_Tags::Description& tags = list.getDatabase()->impl().tagModel();
    // The sign is tested before the casts, because -1 as size_t would be a huge index. With five
    // tags in the first group, mark 2 gives the ID of the third tag; with only two tags there, it
    // gives 2 itself.
    if (mark >= 0 && !tags.groups.empty() &&
        static_cast<size_t>(mark) < tags.groups.front().tags.size())
        return tags.groups.front().tags[static_cast<size_t>(mark)].tagID;
    return mark;
}

// Any preset format, but never the "._" companions.
bool isDroppablePreset(const fs::path& path)
{
    return AM_Presets::isNotResourceForkFile(path);
}

// A promise of a favourites file or a zip archive named after the folder.
void addFilePromise(std::vector<AM_Clipboard::Item>& items, AM_Clipboard::Promiser* promiser,
                    AM_Clipboard::Type type, const std::string& dropName)
{
    AM_Clipboard::Item item;
    item.category = AM_Clipboard::kCategoryFiles;
    item.type = type;
    // A promised item holds the promiser instead of a path, as no file exists yet. Code that reads
    // such an item must test this flag before it expects paths.
    item.promised = true;
    item.content = promiser;
    item.setValue(AM_Clipboard::kDropName, dropName);
    items.push_back(std::move(item));
}

// The file and zip promises of a favourites folder (kinds 1 and 2); false
// for any other kind.
bool addFavouritesPromises(std::vector<AM_Clipboard::Item>& items, AM_Clipboard::Promiser* promiser,
                           uint32_t kind, const std::string& fileName)
{
    if (kind == PresetFolder::kClipboardFavourites)
        addFilePromise(items, promiser, AM_Clipboard::Type::Favourites,
                       fileName + kFavouritesExtension);
    else if (kind == PresetFolder::kClipboardZip)
        addFilePromise(items, promiser, AM_Clipboard::Type::ZipArchive,
                       promisedDropName(fileName) + ".zip");
    else
        return false;
    return true;
}

// Writes the favourites file of the mark (of every mark without one) while
// the database is ready; true when the new file was written (an old file at
// the target that could not be replaced is no success). Presets the file
// cannot hold are named in a box, so that the user knows the file lacks them.
bool exportFavouritesOf(const PresetFolder& folder, const fs::path& target,
                        std::optional<int32_t> mark)
{
    ModulePresetList* list = readyListOf(folder);
    if (!list)
        return false;
    const AM_LibraryProduct product = list->engine().getProductDescriptor();
    const AM_Presets::FavouritesExportResult result = list->getDatabase()->exportFavourites(
        target, product.makerName, product.productName, product.name, mark);
    // Presets left out do not make the export a failure: the file exists, so the box informs and
    // the result stays true. When nothing was written, no box appears.
    if (result.written && !result.leftOut.empty())
    {
        // Keeps the box to a readable height. With 13 names left out it lists ten and ends with
        // "... and 3 more"; with exactly ten it lists them all and adds no last line.
        constexpr size_t kNamesShown = 10;
        std::string names;
        for (size_t i = 0; i < result.leftOut.size() && i < kNamesShown; ++i)
            names += "\n" + result.leftOut[i];
        if (result.leftOut.size() > kNamesShown)
            names += fmt::format("\n... and {} more", result.leftOut.size() - kNamesShown);
        // NOLINTNEXTLINE(bugprone-unused-raii): the box shows and closes in the constructor
        AM_Dialog("Export Favourites",
                  fmt::format("{} of the presets could not be written to the favourites file, "
                              "as their names are no UTF-8 text:{}",
                              result.leftOut.size(), names),
                  {"OK"}, 0);
    }
    return result.written;
}

// A favourites item that is a real file must name exactly one path.
bool isUsableFavouritesItem(const AM_Clipboard::Item& item)
{
    // A promise has no path to count yet, so it passes untested; a real item with no path or with
    // several is refused.
    return item.promised || itemPaths(item).size() == 1;
}

} // namespace

AM_Graphic* favouriteMarkIcon(int32_t mark, AM_PresetLibraryViewMan& viewMan)
{
    // Junk and "no mark" have icons with names of their own, so they are tested before the
    // numbered range. Mark 7 looks up "FavIcon-7"; a number below -1 or above 98 gives null.
    if (mark == kJunkMark)
        return viewMan.findGraphic("JunkIcon");
    if (mark == kNoMark)
        return viewMan.findGraphic("FavIcon-None");
    if (mark >= 1 && mark <= kHighestMark)
        return viewMan.findGraphic(("FavIcon-" + std::to_string(mark)).c_str());
    return nullptr;
}

// --------------------------------------------------------- favourite folder

PresetFavouriteFolder::PresetFavouriteFolder(int32_t markNumber)
    : PresetFolderWithCountInName(AM_Presets::favouriteMarkName(markNumber)), mark(markNumber)
{
}

uint32_t PresetFavouriteFolder::countPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return 0;
    const auto tagID = static_cast<uint64_t>(markTagID(*list, mark));
    // Uses the same tag ID and folder restriction as listPresets, so that the count in the name
    // fits the presets shown. Change both together.
    return countPresetsWith(*list,
                            buildTagFolderCountQuery(tagID, true, currentFolderRestriction(*list)));
}

PresetListItems PresetFavouriteFolder::listPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return {};
    return listPresetsWith(*list,
                           AM_Presets::buildTagFolderQuery(markTagID(*list, mark), true,
                                                           currentFolderRestriction(*list)),
                           {}, this);
}

void PresetFavouriteFolder::onAttached()
{
    PresetFolder::onAttached();
    // Before the folder is attached it may have no owner list, and countPresets then answers 0.
    // Marking the count stale makes sure that such a number is not kept.
    markCountStale();
}

AM_Graphic* PresetFavouriteFolder::getIcon(AM_PresetLibraryViewMan& viewMan, bool /*wanted*/)
{
    return favouriteMarkIcon(mark, viewMan);
}

std::string PresetFavouriteFolder::getDeleteActionText()
{
    // The text is kept as well as returned, since performMenuAction recognises the action by
    // comparing with it.
    deleteActionText = fmt::format("Remove All {} Marks", AM_Presets::favouriteMarkName(mark));
    return deleteActionText;
}

bool PresetFavouriteFolder::performMenuAction(const std::string& action,
                                              const std::vector<fs::path>& /*paths*/)
{
    ModulePresetList* list = getOwnerList();
    // The action is known only after getDeleteActionText has run. The test for an empty text keeps
    // an empty action from matching before that.
    if (!list || deleteActionText.empty() || action != deleteActionText)
        return false;
    // Works on all presets of this folder and ignores the paths passed in. The result is true only
    // if the owner list reports at least one preset changed.
    return list->setFavouriteMarkForFiles(getPresetPaths(), kNoMark) > 0;
}

uint32_t PresetFavouriteFolder::getDragEffects(uint32_t kind)
{
    return kind != 0 ? kFavouriteDragEffects : kDefaultDragEffects;
}

void PresetFavouriteFolder::addClipboardItems(std::vector<AM_Clipboard::Item>& items,
                                              AM_Clipboard::Promiser* promiser, uint32_t kind)
{
    // The folder kind is left to the base class; the other kinds can only become a favourites or
    // zip promise, and an unknown kind adds nothing.
    if (kind == kClipboardFolder)
        PresetFolder::addClipboardItems(items, promiser, kind);
    else
        addFavouritesPromises(items, promiser, kind, getFileNameRef());
}

bool PresetFavouriteFolder::writePromisedItem(AM_Clipboard::Item& item, const fs::path& targetPath)
{
    if (item.type == AM_Clipboard::Type::Folders)
        return PresetFolder::writePromisedItem(item, targetPath);
    // Exports this folder's mark alone, where the parent folder exports every mark.
    if (item.type == AM_Clipboard::Type::Favourites)
        return exportFavouritesOf(*this, targetPath, mark);
    return false;
}

void PresetFavouriteFolder::checkDrop(AM_DragDrop::ReceiverResponse& response,
                                      AM_DragDrop::Session& session)
{
    ModulePresetList* list = getOwnerList();
    if (!list)
        return;
    // Adds to the number instead of setting it, so a caller that has already set it can pass 0.
    // The dragged library folder below does so: it sets 1, and the number stays 1.
    const auto markAs = [&](uint32_t count)
    {
        response.number += count;
        chooseLabelledEffect(response, session, kLabelMoveMask);
        response.message = "Mark As %1";
        response.insert = AM_Presets::favouriteMarkName(mark);
    };
    AM_Clipboard::Item* folders = findClipboardItem(session, AM_Clipboard::Type::Folders);
    // Presets are looked for first, and folders in the same session are counted along with them.
    // This branch returns even when the count is 0, so the later branches never see a session with
    // presets.
    if (AM_Clipboard::Item* presets = findPresetItem(session, *list))
    {
        // Promised presets have no paths to look up in the library, so they count as 0 and the
        // response stays as it was.
        const uint32_t count =
            presets->promised ? 0
                              : list->countLibraryPresets(presetAndFolderPaths(*presets, folders),
                                                          isDroppablePreset);
        if (count != 0)
            markAs(count);
        return;
    }
    if (folders)
    {
        // Folders with real paths are counted by the library presets in them. Promised ones come
        // from the library tree itself and are judged below by the folder being dragged.
        if (!folders->promised)
        {
            if (const uint32_t count =
                    list->countLibraryPresets(itemPaths(*folders), isDroppablePreset))
                markAs(count);
            return;
        }
        const PresetFolder* dragged = draggedFolderOf(session, *list);
        // Dropping a folder onto itself would set the mark its presets already have, so it is not
        // offered.
        if (!dragged || dragged == this)
            return;
        response.number = 1;
        // Another favourite folder gets the merge text, with the dragged mark named first: mark 3
        // dropped onto mark 5 names 3, then 5. Any other library folder gets the usual marking
        // text.
        if (const auto* other = dynamic_cast<const PresetFavouriteFolder*>(dragged))
        {
            chooseLabelledEffect(response, session, kLabelMoveMask);
            response.message =
                fmt::format("Merge {} With {}", AM_Presets::favouriteMarkName(other->mark),
                            AM_Presets::favouriteMarkName(mark));
        }
        else
            markAs(0);
        return;
    }
    if (AM_Clipboard::Item* file = findClipboardItem(session, AM_Clipboard::Type::Favourites))
        if (isUsableFavouritesItem(*file))
            favouritesDropCheck(session, *file, response, mark);
}

bool PresetFavouriteFolder::performDrop(AM_DragDrop::Session& session)
{
    ModulePresetList* list = getOwnerList();
    if (!list)
        return false;
    if (AM_Clipboard::Item* file = findClipboardItem(session, AM_Clipboard::Type::Favourites))
    {
        // The mark of this folder and its present preset count go along, so the import knows both
        // the target and what is already there.
        if (isUsableFavouritesItem(*file))
            importDroppedFavourites(*file, mark, *list, countPresets());
        return true;
    }
    std::vector<fs::path> paths;
    AM_Clipboard::Item* folders = findClipboardItem(session, AM_Clipboard::Type::Folders);
    if (AM_Clipboard::Item* presets = findPresetItem(session, *list))
        paths = presetAndFolderPaths(*presets, folders);
    else if (folders)
        paths =
            folders->promised ? collectDraggedFolderPresets(session, *list) : itemPaths(*folders);
    // With nothing collected, the owner list is not called at all. Otherwise success means that at
    // least one preset was marked.
    return !paths.empty() && list->setFavouriteMarkForFiles(paths, mark) > 0;
}

// ---------------------------------------------------------- favourites parent

PresetFavouriteParentFolder::PresetFavouriteParentFolder() : PresetFolder(kFavouritesName) {}

void PresetFavouriteParentFolder::checkDrop(AM_DragDrop::ReceiverResponse& response,
                                            AM_DragDrop::Session& session)
{
    // Clears the response first, so that anything but a usable favourites item ends with the
    // default answer.
    response = AM_DragDrop::ReceiverResponse();
    AM_Clipboard::Item* file = findClipboardItem(session, AM_Clipboard::Type::Favourites);
    if (file && isUsableFavouritesItem(*file))
        favouritesDropCheck(session, *file, response, std::nullopt);
}

bool PresetFavouriteParentFolder::performDrop(AM_DragDrop::Session& session)
{
    ModulePresetList* list = getOwnerList();
    AM_Clipboard::Item* file = findClipboardItem(session, AM_Clipboard::Type::Favourites);
    if (!list || !file || !isUsableFavouritesItem(*file))
        return false;
    // The parent has no mark to count by, so what is already held is the sum over its children.
    // Children with 4 and 6 presets give 10.
    uint32_t held = 0;
    for (PresetFolder* child : getChildren())
        held += child->countPresets();
    // No mark is passed, so the import is not tied to a single one.
    importDroppedFavourites(*file, std::nullopt, *list, held);
    return false;
}

void PresetFavouriteParentFolder::addClipboardItems(std::vector<AM_Clipboard::Item>& items,
                                                    AM_Clipboard::Promiser* promiser, uint32_t kind)
{
    // Unlike a single mark's folder, the parent offers no folder item: the folder kind matches
    // neither promise and adds nothing.
    addFavouritesPromises(items, promiser, kind, getFileNameRef());
}

bool PresetFavouriteParentFolder::writePromisedItem(AM_Clipboard::Item& item,
                                                    const fs::path& targetPath)
{
    // The type is tested first, so an item of another type never starts an export. The missing
    // mark asks for every mark in one file.
    return item.type == AM_Clipboard::Type::Favourites &&
           exportFavouritesOf(*this, targetPath, std::nullopt);
}

uint32_t PresetFavouriteParentFolder::getDragEffects(uint32_t /*kind*/)
{
    return kFavouriteDragEffects;
}

AM_Graphic* PresetFavouriteParentFolder::getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted)
{
    return iconNamed(viewMan, wanted, kParentIcon);
}
