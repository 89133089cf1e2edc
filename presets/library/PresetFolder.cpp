// The folder tree: attaching, tree paths, row-order traversal, searches,
// the with-count display names, the root and grouping folders, and the
// shared file-type tests.
#include "presets/library/PresetFolder.h"

#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/AM_TextHelpers.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presets/library/AM_PresetLibraryHost.h"
#include "presets/library/PresetFileFolder.h"

#include <algorithm>
#include <utility>

namespace
{

// Both slash kinds count, so tree paths written either way split and compare alike.
bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The non-empty elements of a tree path.
std::vector<std::string_view> treePathElements(std::string_view path)
{
    // The elements are views into the caller's text and copy nothing, so that text must outlive
    // them.
    std::vector<std::string_view> elements;
    size_t start = 0;
    // The loop runs one step past the end, so the last element is closed without a separator after
    // it. The length test comes before path[i] for that step. Repeated separators give no empty
    // elements: "A\\B/" yields A and B.
    for (size_t i = 0; i <= path.size(); ++i)
    {
        if (i == path.size() || isSeparator(path[i]))
        {
            if (i > start)
                elements.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return elements;
}

constexpr const char* kDeleteActionText = "Move to Recycle Bin";

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// Turns any folder name into one usable path element. "Bass/Lead" becomes "Bass Lead", ".."
// becomes "_.", and "::" turns to blanks, is trimmed to nothing and ends as "folder".
std::string promisedDropName(const std::string& name)
{
    static constexpr std::string_view kForbidden = "\"%*/:<=>?\\|";
    std::string out = name;
    for (char& c : out)
        if (kForbidden.find(c) != std::string_view::npos)
            c = ' ';
    // This sees a dot only in first place. In "?.." the question mark is a blank by now, so the
    // dots come to the front only through the trimming below and are tested again there.
    if (!out.empty() && out.front() == '.')
        out.front() = '_';
    size_t first = 0;
    size_t last = out.size();
    while (first < last && isBlankByte(out[first]))
        ++first;
    while (last > first && isBlankByte(out[last - 1]))
        --last;
    out = out.substr(first, last - first);
    // Blanks before the dots of "." or ".." are gone by now: such a name
    // would lead to the folder itself or out of it.
    if (out == "." || out == "..")
        out.front() = '_';
    return out.empty() ? "folder" : out;
}

namespace
{

// A promise of the folder for the clipboard, named by its "DropName".
AM_Clipboard::Item promiseItem(AM_Clipboard::Type type, AM_Clipboard::Promiser* promiser,
                               const std::string& dropName)
{
    AM_Clipboard::Item item;
    item.category = AM_Clipboard::kCategoryFiles;
    item.type = type;
    // A promised item carries the promiser instead of paths. Drop code tests this flag before it
    // reads the content as a list of paths.
    item.promised = true;
    item.content = promiser;
    item.setValue(AM_Clipboard::kDropName, dropName);
    return item;
}

} // namespace

// ---------------------------------------------------------------- PresetFolder

PresetFolder::PresetFolder(std::string folderName) : name(std::move(folderName)) {}

PresetFolder::~PresetFolder()
{
    // Children first, so that none outlives the folder it points to.
    children.clear();
}

void PresetFolder::checkDrop(AM_DragDrop::ReceiverResponse& /*response*/,
                             AM_DragDrop::Session& /*session*/)
{
    // The response starts as "no action, Not Allowed", which is the answer.
}

bool PresetFolder::performDrop(AM_DragDrop::Session& /*session*/)
{
    return false;
}

// File folders override this and come here only for the zip kind, since their directory can be
// handed over as it is. Other folders have no directory, so both forms are promises.
void PresetFolder::addClipboardItems(std::vector<AM_Clipboard::Item>& items,
                                     AM_Clipboard::Promiser* promiser, uint32_t kind)
{
    // Names of category folders come from preset metadata: the zip's name is
    // made fit for a file name as the folder's is.
    if (kind == kClipboardZip)
        items.push_back(promiseItem(AM_Clipboard::Type::ZipArchive, promiser,
                                    promisedDropName(getFileNameRef()) + ".zip"));
    else
        items.push_back(
            promiseItem(AM_Clipboard::Type::Folders, promiser, promisedDropName(getNameRef())));
}

uint32_t PresetFolder::getDragEffects(uint32_t /*kind*/)
{
    return kDefaultDragEffects;
}

std::string PresetFolder::getRemoveActionText()
{
    return {};
}

void PresetFolder::performRemoveAction(const std::vector<PresetListItem*>& /*items*/) {}

void PresetFolder::logTree() const
{
    logLine();
    for (const auto& child : children)
        child->logTree();
}

void PresetFolder::logLine() const
{
    AM_STD::log("%d - %s", depth, name.c_str());
}

// Tells whether the folder has a row in the tree: every folder between it and the root must be
// expanded. Its own expanded state plays no part, and the root ends the walk before its flag is
// read. A folder without a parent counts as visible.
bool PresetFolder::isVisible() const
{
    if (!parent)
        return true;
    for (const PresetFolder* up = parent; up; up = up->parent)
    {
        if (up->isRoot())
            return true;
        if (!up->expanded)
            return false;
    }
    return true;
}

std::string PresetFolder::getDisplayName()
{
    return name;
}

AM_Graphic* PresetFolder::getIcon(AM_PresetLibraryViewMan& /*viewMan*/, bool /*wanted*/)
{
    return nullptr;
}

bool PresetFolder::canRename()
{
    return false;
}

bool PresetFolder::canMove()
{
    return false;
}

bool PresetFolder::canDelete()
{
    return false;
}

bool PresetFolder::canCreateSubfolder()
{
    return false;
}

std::string PresetFolder::getDeleteActionText()
{
    return kDeleteActionText;
}

// The list is a snapshot of pointers the folder still owns. A pointer dangles once its child is
// removed or the children are rebuilt.
std::vector<PresetFolder*> PresetFolder::getChildren() const
{
    std::vector<PresetFolder*> list;
    list.reserve(children.size());
    for (const auto& child : children)
        list.push_back(child.get());
    return list;
}

void PresetFolder::setParent(PresetFolder* newParent, bool /*flag*/)
{
    parent = newParent;
    // The walk up starts at this folder, and onAttached runs only when it meets a root. A branch
    // put together while detached therefore gets no paths or depths yet; they come when its top is
    // attached, as onAttached goes down to the children.
    for (const PresetFolder* up = this; up; up = up->parent)
    {
        if (up->isRoot())
        {
            onAttached();
            return;
        }
    }
}

// Steps through the rows from top to bottom: first child, else next sibling, else the next sibling
// of the nearest ancestor that has one. With A holding A1 and A2, followed by B, A2 leads to B,
// and B leads to null.
PresetFolder* PresetFolder::nextFolder(bool descendIntoCollapsed)
{
    if (!children.empty() && (expanded || descendIntoCollapsed))
        return children.front().get();
    for (PresetFolder* folder = this; folder->parent; folder = folder->parent)
    {
        const auto& siblings = folder->parent->children;
        // The bound leaves out the last sibling, which has no successor; for it the outer loop
        // climbs one level.
        for (size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i].get() == folder)
                return siblings[i + 1].get();
    }
    return nullptr;
}

// The reverse of nextFolder. The root is not a row, so the first top-level folder gives null
// instead of its parent.
PresetFolder* PresetFolder::previousFolder(bool descendIntoCollapsed)
{
    if (!parent)
        return nullptr;
    const auto& siblings = parent->children;
    size_t index = 0;
    while (index < siblings.size() && siblings[index].get() != this)
        ++index;
    // An index equal to the size means that the parent does not list this folder. This is so while
    // addChild attaches it, because the parent is set before the folder joins the children.
    if (index == 0 || index == siblings.size())
        return parent->isRoot() ? nullptr : parent;
    PresetFolder* folder = siblings[index - 1].get();
    // The row above is the deepest last one shown under the previous sibling. If A is expanded
    // with A1 and A2, the row before B is A2; if A is collapsed, it is A itself.
    while (!folder->children.empty())
    {
        if (!descendIntoCollapsed && !folder->expanded)
            break;
        folder = folder->children.back().get();
    }
    return folder;
}

// From depth 4 with 2 wanted, this goes up two parents. A folder already at or above the wanted
// depth returns itself, so the result is never null.
PresetFolder* PresetFolder::ancestorAtDepth(uint8_t wantedDepth)
{
    PresetFolder* folder = this;
    while (folder->depth > wantedDepth && folder->parent)
        folder = folder->parent;
    return folder;
}

// Searches the whole subtree, not just the direct children, and never tests this folder itself.
// Names must match exactly, including case.
PresetFolder* PresetFolder::findChildByName(std::string_view wanted, bool fileFoldersOnly)
{
    return findDescendant(
        [&](PresetFolder& folder)
        {
            return folder.name == wanted &&
                   (!fileFoldersOnly || dynamic_cast<PresetFileFolder*>(&folder) != nullptr);
        });
}

PresetFolder* PresetFolder::findChildByPath(std::string_view wantedTreePath, bool fileFoldersOnly)
{
    return findDescendant(
        [&](PresetFolder& folder)
        {
            return sameTreePath(folder.treePath, wantedTreePath) &&
                   (!fileFoldersOnly || dynamic_cast<PresetFileFolder*>(&folder) != nullptr);
        });
}

// The directories are compared as path text without asking the disk, so two spellings of one
// directory do not match.
PresetFolder* PresetFolder::findFileFolderByDirectory(const boost::filesystem::path& directory)
{
    return findDescendant(
        [&](PresetFolder& folder)
        {
            const auto* fileFolder = dynamic_cast<PresetFileFolder*>(&folder);
            return fileFolder && fileFolder->getDirectory() == directory;
        });
}

// Counts the rows below this folder without looking at its own expanded state. For a collapsed
// child with three children beside an empty one, the result is 2, or 5 with includeCollapsed.
size_t PresetFolder::countDescendants(bool includeCollapsed) const
{
    size_t rows = 0;
    for (const auto& child : children)
    {
        ++rows;
        if (includeCollapsed || child->expanded)
            rows += child->countDescendants(includeCollapsed);
    }
    return rows;
}

uint32_t PresetFolder::countPresets()
{
    return 0;
}

PresetListItems PresetFolder::listPresets()
{
    return {};
}

std::vector<boost::filesystem::path> PresetFolder::getPresetPaths()
{
    std::vector<boost::filesystem::path> paths;
    for (const PresetListItem& item : listPresets())
        paths.push_back(item.getFullPath());
    return paths;
}

// Builds the full list just to test it for emptiness, so a folder with a cheaper way to tell
// should override this.
bool PresetFolder::hasPresets()
{
    return !listPresets().empty();
}

void PresetFolder::onAttached()
{
    // The virtual call lets a folder derive more from its path, as the database folder does with
    // its query condition.
    setTreePath(buildTreePath());
    // The depth is set before the children are visited, because each child adds one to its
    // parent's value.
    depth = parent ? parent->depth + 1 : 0;
    for (const auto& child : children)
        child->onAttached();
}

// Climbs to the top of the tree for the list. A detached folder gets null, so callers must test
// the result.
ModulePresetList* PresetFolder::getOwnerList() const
{
    return parent ? parent->getOwnerList() : nullptr;
}

// A grouping folder has content as soon as any folder below reports some. File folders always do,
// even with an empty directory.
bool PresetFolder::hasContent()
{
    for (const auto& child : children)
        if (child->hasContent())
            return true;
    return false;
}

const std::vector<std::string>& PresetFolder::getMenuEntries()
{
    static const std::vector<std::string> none;
    return none;
}

bool PresetFolder::performMenuAction(const std::string& /*action*/,
                                     const std::vector<boost::filesystem::path>& /*paths*/)
{
    return false;
}

bool PresetFolder::isShown(bool /*flag*/) const
{
    return shown;
}

// Built from the names up the parent chain, not from stored paths, so it is right even before the
// parents' paths are refreshed. "C:" and "Bass" give "C:Bass", while "A\\Set:" and "Bass" give
// "A\\Set:\\Bass". An empty name adds nothing.
std::string PresetFolder::buildTreePath() const
{
    std::string path = parent ? parent->buildTreePath() : std::string();
    if (!name.empty())
    {
        // Only a drive ("C:", a path without separators) takes the next name
        // straight after its colon. Below the root a colon ends a folder's
        // own name, which a file name may do, and the name below it is
        // joined with a backslash as the database joins it: else that
        // folder would list none of its presets.
        const bool drive = !path.empty() && path.back() == ':' &&
                           std::none_of(path.begin(), path.end(), isSeparator);
        if (!path.empty() && !isSeparator(path.back()) && !drive)
            path += '\\';
        path += name;
    }
    return path;
}

PresetFolder* PresetFolder::addChild(std::unique_ptr<PresetFolder> child)
{
    PresetFolder* added = child.get();
    // Attaching comes before the child joins the list, so code run by onAttached does not find it
    // among its siblings yet. It is then appended at the end; name order needs sortChildrenByName.
    added->setParent(this, true);
    children.push_back(std::move(child));
    return added;
}

// Destroys the child with its whole subtree, so the pointer is dead afterwards. A pointer that is
// not a direct child is ignored.
void PresetFolder::removeChild(PresetFolder* child)
{
    const auto it = std::find_if(children.begin(), children.end(),
                                 [child](const auto& owned) { return owned.get() == child; });
    if (it != children.end())
        children.erase(it);
}

// Tests all direct children before going deeper, then searches each child's branch completely. A
// match deep under the first child therefore wins over a shallower one under the second.
PresetFolder* PresetFolder::findDescendant(const std::function<bool(PresetFolder&)>& predicate)
{
    for (const auto& child : children)
        if (predicate(*child))
            return child.get();
    for (const auto& child : children)
        if (PresetFolder* found = child->findDescendant(predicate))
            return found;
    return nullptr;
}

// Visits the folder before those below it, siblings from last to first. The function may replace
// the children of the folder it is given, but must not destroy that folder or others still waiting
// on the stack, which holds plain pointers.
void PresetFolder::visit(PresetFolder* folder, const std::function<void(PresetFolder&)>& function)
{
    if (!folder)
        return;
    std::vector<PresetFolder*> stack{folder};
    while (!stack.empty())
    {
        PresetFolder* next = stack.back();
        stack.pop_back();
        function(*next);
        // Read after the call: the function may have rebuilt the children.
        for (const auto& child : next->children)
            stack.push_back(child.get());
    }
}

void PresetFolder::sortChildrenByName()
{
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return compareNatural(a->name, b->name) < 0; });
}

// ------------------------------------------------- PresetFolderWithCountInName

std::string PresetFolderWithCountInName::getDisplayName()
{
    // An empty text marks the cached name as outdated. markCountStale relies on this.
    if (displayName.empty())
        updateDisplayName();
    return displayName;
}

bool PresetFolderWithCountInName::hasContent()
{
    return count != 0 || PresetFolder::hasContent();
}

void PresetFolderWithCountInName::recount()
{
    PresetFolder::recount();
    count = countPresets();
    updateDisplayName();
}

void PresetFolderWithCountInName::updateDisplayName()
{
    // With 12 presets the title "Bass" reads "Bass (12)"; while the count is stale it reads "Bass
    // (*)".
    displayName = getTitleRef();
    if (isCountDirty())
        displayName += " (*)";
    else
        displayName += " (" + std::to_string(count) + ")";
}

void PresetFolderWithCountInName::markCountStale()
{
    // Nothing is counted here. The old number stays in count, and hasContent goes on using it
    // until the next recount.
    setCountDirty();
    displayName.clear();
}

// ------------------------------------------------------------ root and virtual

PresetRootFolder::PresetRootFolder(ModulePresetList* ownerList)
    : PresetFolder(kRootTreePath), owner(ownerList)
{
    setExpanded(true);
    PresetFolder::setTreePath(kRootTreePath);
}

PresetVirtualFolder::PresetVirtualFolder(std::string folderName, std::optional<std::string> icon)
    : PresetFolder(std::move(folderName)), iconName(std::move(icon))
{
}

AM_Graphic* PresetVirtualFolder::getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted)
{
    // Both tests precede the lookup: an unwanted icon costs nothing, and a missing name is never
    // dereferenced.
    if (!wanted || !iconName)
        return nullptr;
    return viewMan.findGraphic(iconName->c_str());
}

// ------------------------------------------------------------ shared functions

bool sameTreePath(std::string_view a, std::string_view b)
{
    // A leading separator is significant, though the element lists drop it: "\\A\\B" equals
    // "/A/B/" but not "A\\B".
    const bool rootedA = !a.empty() && isSeparator(a.front());
    const bool rootedB = !b.empty() && isSeparator(b.front());
    return rootedA == rootedB && treePathElements(a) == treePathElements(b);
}

std::string lastTreePathElement(std::string_view path)
{
    const auto elements = treePathElements(path);
    return elements.empty() ? std::string() : std::string(elements.back());
}

// Unlike buildTreePath, this makes no exception for a drive: "C:" and "Bass" give "C:\\Bass".
std::string childTreePath(std::string_view parentTreePath, std::string_view name)
{
    std::string path(parentTreePath);
    if (!path.empty() && !isSeparator(path.back()))
        path += '\\';
    return path.append(name);
}

// The extension starts at the last dot and includes it: "Pad.v2.qxp" gives ".qxp", and a name
// without a dot gives an empty text.
std::string fileExtensionOf(const boost::filesystem::path& path)
{
    const std::string fileName = path.filename().string();
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

// Cuts at the same dot as fileExtensionOf, so stem and extension joined give the file name again.
// For ".qxp" the stem is empty.
std::string fileStemOf(const boost::filesystem::path& path)
{
    const std::string fileName = path.filename().string();
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// The extension must be passed with its dot, and case counts: "Pad.QXP" does not match ".qxp".
bool hasExtension(const boost::filesystem::path& path, std::string_view extension)
{
    return fileExtensionOf(path) == extension;
}

bool isNativePresetFile(const boost::filesystem::path& path)
{
    return hasExtension(path, ".qxp");
}

bool isTuningFile(const boost::filesystem::path& path)
{
    return hasExtension(path, ".tun");
}

bool isPresetFile(const boost::filesystem::path& path)
{
    // Tuning files are not in this list, so isPresetFile refuses them.
    static constexpr const char* kExtensions[] = {".qxp",  ".aupreset", ".fxp", ".vstpreset",
                                                  ".nksf", ".nksfx",    ".tfx"};
    const std::string extension = fileExtensionOf(path);
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* known) { return extension == known; });
}

std::string metaFieldName(int32_t field)
{
    static constexpr const char* kNames[] = {"Author", "Description", "Usage", "Name",
                                             "Path",   "Tag",         "Bank"};
    // Fields count from 1: field 1 is "Author" and 7 is "Bank". Any other number gives an empty
    // name instead of reading outside the table.
    if (field < 1 || field > 7)
        return {};
    return kNames[field - 1];
}
