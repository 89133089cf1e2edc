// The author and bank parents with their value folders: rebuilding the
// values, counting and listing them with the value bound as a parameter,
// and their drops, renames and delete actions.
#include "presets/library/PresetMetaDataFolders.h"

#include "AM_Files/AM_Dialog.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/AM_PresetManager.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetCategorySupport.h"
#include "presets/library/PresetFolderDrag.h"
#include "presets/library/PresetFolderQueries.h"

#include <fmt/format.h>

#include <algorithm>

namespace fs = boost::filesystem;

namespace
{

// The values are positional and must follow the member order of PresetMetaDataField. The condition
// has one placeholder, to which a value folder binds its own value. The menu texts also serve as
// action keys: performMenuAction compares the action it receives with them, so a text changed here
// changes the key too.
constexpr PresetMetaDataField kAuthor = {kAuthorFieldCode,
                                         "p.author",
                                         "p.author=?",
                                         "[no Author]",
                                         "Change Author To %1",
                                         "Remove Author",
                                         "BrowserIcon-AuthorFolder",
                                         "Assign New Author to Folder Content",
                                         "Assign New Author to Presets",
                                         "New Author...",
                                         "Remove Author from Presets"};

// Same layout as kAuthor; the shared parent and value folder classes differ between author and
// bank through these texts and the field code.
constexpr PresetMetaDataField kBank = {kBankFieldCode,
                                       "p.bank",
                                       "p.bank=?",
                                       "[no Bank]",
                                       "Change Bank To %1",
                                       "Remove Bank",
                                       "BrowserIcon-BankFolder",
                                       "Create New Bank with Folder Content",
                                       "Create New Bank with Presets",
                                       "New Bank...",
                                       "Remove Presets from Bank"};

constexpr const char* kUntaggedIcon = "BrowserIcon-UntaggedFolder";
// With kAuthorParameter, the pair by which the engine's author text is looked up.
constexpr const char* kCoreModule = "PCore";
constexpr const char* kAuthorParameter = "MetaA";
// The bytes that the engine's author and bank texts hold, without the zero.
constexpr size_t kMetaDataNameBytes = 127;

} // namespace

const PresetMetaDataField& authorMetaDataField()
{
    return kAuthor;
}

const PresetMetaDataField& bankMetaDataField()
{
    return kBank;
}

// Any code other than the bank code yields the author field, so a caller that may hold another
// code has to test it first, as getDeleteActionText does.
const PresetMetaDataField& metaDataFieldOf(int32_t code)
{
    return code == kBankFieldCode ? kBank : kAuthor;
}

// Tells the user itself why a name is refused, so callers just give up on false. The limit counts
// bytes, not characters: 127 bytes pass, while 64 letters of two bytes each make 128 and are
// refused.
bool passesMetaDataNameCheck(const std::string& name)
{
    if (name.find_first_of("/\\") != std::string::npos)
    {
        AM_Dialog::messageBox("", "Invalid Characters", "Name can't include / or \\ characters.");
        return false;
    }
    // The engine's author and bank texts ("MetaA", "MetaB") hold this many
    // bytes; a longer name would be kept whole in the files and the database
    // but cut by the next save, which would move the preset to another value.
    if (name.size() > kMetaDataNameBytes)
    {
        AM_Dialog::messageBox(
            "", "Name Too Long",
            fmt::format("Name can't be longer than {} bytes.", kMetaDataNameBytes));
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ parents

PresetMetaDataParentFolder::PresetMetaDataParentFolder(std::string name,
                                                       const PresetMetaDataField& field)
    : PresetFolder(std::move(name)), texts(field)
{
}

std::string PresetMetaDataParentFolder::distinctValueQuery(const ModulePresetList& list) const
{
    // The current folder and the folders below it, through the escaped
    // folder condition: a folder path is matched as text, never as a
    // pattern, and \Local\Bass does not take in \Local\Bass2.
    std::string sql =
        fmt::format("SELECT DISTINCT {0} FROM presets p WHERE {0} <> ''", texts.column);
    if (const auto path = currentFolderRestriction(list))
        sql += " AND " + AM_Presets::buildFolderPathCondition(*path, "p.path");
    sql += fmt::format(" ORDER BY {} COLLATE NOCASE;", texts.column);
    return sql;
}

// Brings the child folders in line with the values in the database. Children whose name and value
// still fit are kept as the same objects; those whose value is gone are destroyed when this
// returns. Code running inside a value folder must therefore not touch that folder after a call
// that may lead here.
void PresetMetaDataParentFolder::rebuildValueFolders()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return;
    std::vector<std::string> values;
    try
    {
        // Queried before the child list is touched, so a database error leaves the present folders
        // as they are.
        values = list->getDatabase()->impl().queryStrings(distinctValueQuery(*list));
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
        return;
    }
    // The empty value stands for the presets without an author or bank. The query excludes it, so
    // it is added here, which puts that folder last and keeps it there even when no value is
    // found.
    values.emplace_back();

    // The old children are set aside and the list refilled in query order. A moved-from vector has
    // no specified content, hence the clear that follows.
    std::vector<std::unique_ptr<PresetFolder>> old = std::move(childList());
    childList().clear();
    for (const std::string& value : values)
    {
        const std::string wanted = value.empty() ? texts.noValueName : value;
        // The value decides too: a stored text "[no Author]" is not the
        // folder of the presets without an author.
        const auto kept = std::find_if(
            old.begin(), old.end(),
            [&](const std::unique_ptr<PresetFolder>& child)
            {
                // The cast yields null for a child of another type and for an empty pointer, so
                // neither is taken for a match.
                const auto* folder = dynamic_cast<const PresetMetaDataFolder*>(child.get());
                return folder && folder->getNameRef() == wanted && folder->getValue() == value;
            });
        // Moving the old object over keeps pointers to this folder valid. Its emptied slot is
        // erased, so one old folder can't serve two values.
        if (kept != old.end())
        {
            childList().push_back(std::move(*kept));
            old.erase(kept);
            continue;
        }
        // For the value "Ann" the folder gets the condition "p.author=?", the value "Ann" and the
        // drop text "Change Author To %1". For the empty value it is named "[no Author]", binds an
        // empty text to the same condition and offers "Remove Author".
        auto folder = std::make_unique<PresetMetaDataFolder>(
            wanted, texts.condition, value, value.empty() ? texts.removeText : texts.changeText,
            texts.code);
        folder->setParent(this, true);
        childList().push_back(std::move(folder));
    }
}

// Fills in the values on attachment; without a usable list the rebuild returns and the children
// stay as they were.
void PresetMetaDataParentFolder::onAttached()
{
    PresetFolder::onAttached();
    rebuildValueFolders();
}

// No value need have changed, but the query can be limited to the list's current folder, so the
// values are read again along with the count being marked dirty.
void PresetMetaDataParentFolder::onCurrentPresetChanged()
{
    setCountDirty();
    rebuildValueFolders();
}

// A bank change leaves the author parent alone and the other way round. The hook runs after the
// rebuild, so it finds the value folders up to date.
void PresetMetaDataParentFolder::onMetaDataChanged(int32_t changed)
{
    if (changed != texts.code)
        return;
    rebuildValueFolders();
    afterOwnFieldChanged();
}

AM_Graphic* PresetMetaDataParentFolder::getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted)
{
    return iconNamed(viewMan, wanted, texts.parentIcon);
}

std::optional<std::string> PresetMetaDataParentFolder::getNewItemActionText() const
{
    return std::string(texts.newItemText);
}

// Refuses a drop by returning before the response is filled in. Folders are looked at before
// presets, so when both are dragged the folders decide the answer and the presets are not
// considered here.
void PresetMetaDataParentFolder::checkDrop(AM_DragDrop::ReceiverResponse& response,
                                           AM_DragDrop::Session& session)
{
    ModulePresetList* list = getOwnerList();
    if (!list)
        return;
    if (AM_Clipboard::Item* folders = findClipboardItem(session, AM_Clipboard::Type::Folders))
    {
        if (folders->promised)
        {
            // One of this parent's own value folders gives nothing new.
            const PresetFolder* dragged = draggedFolderOf(session, *list);
            // The parents are compared by tree path, not by pointer. An author folder dragged onto
            // the author parent is refused, while a bank folder dragged there is accepted.
            if (!dragged || (dragged->getParent() &&
                             sameTreePath(dragged->getParent()->getTreePath(), getTreePath())))
                return;
        }
        else if (list->countLibraryPresets(itemPaths(*folders), isRealNativePresetFile) == 0)
            return;
        // A folder drop counts as one item however many presets it holds; the preset branch below
        // adds the number of presets instead.
        response.number = 1;
        chooseLabelledEffect(response, session, kLabelMoveMask);
        response.message = texts.folderDropText;
        return;
    }
    AM_Clipboard::Item* presets = findPresetItem(session, *list);
    if (!presets || presets->promised)
        return;
    const uint32_t count = list->countLibraryPresets(itemPaths(*presets), isRealNativePresetFile);
    if (count == 0)
        return;
    response.number += count;
    chooseLabelledEffect(response, session, kLabelMoveMask);
    response.message = texts.presetDropText;
}

// Collects the dropped presets' paths without assigning anything, as the new value's name is not
// known yet. The assignment is made in performMenuAction, which receives that name.
bool PresetMetaDataParentFolder::performDrop(AM_DragDrop::Session& session)
{
    // Emptied before any check, so a drop that fails leaves no paths of an earlier one behind.
    pendingPaths.clear();
    ModulePresetList* list = getOwnerList();
    if (!list)
        return false;
    AM_Clipboard::Item* item = findClipboardItem(session, AM_Clipboard::Type::Folders);
    if (!item)
        item = findPresetItem(session, *list);
    if (!item)
        return false;
    if (item->promised)
    {
        // For a promised item the presets come from the folder being dragged, not from the item's
        // paths; a folder that yields none makes the drop fail.
        pendingPaths = collectDraggedFolderPresets(session, *list);
        return !pendingPaths.empty();
    }
    // Presets dropped with the folders are given the new value with them.
    AM_Clipboard::Item* presets = findPresetItem(session, *list);
    // When no folders were dropped, item and presets are the same object and its paths are taken
    // once; otherwise the paths of both are joined.
    pendingPaths =
        presets && item != presets ? presetAndFolderPaths(*presets, item) : itemPaths(*item);
    return true;
}

bool PresetMetaDataParentFolder::performMenuAction(const std::string& action,
                                                   const std::vector<fs::path>& arguments)
{
    // The one argument is not a file: it carries the new author or bank name as a path.
    if (action != texts.newItemText || arguments.size() != 1)
        return false;
    const std::string name = arguments.front().string();
    ModulePresetList* list = getOwnerList();
    if (!list || !passesMetaDataNameCheck(name))
        return false;
    return list->assignMetaData(texts.code, getValueList(), name, false);
}

PresetAuthorParentFolder::PresetAuthorParentFolder(std::string name)
    : PresetMetaDataParentFolder(std::move(name), authorMetaDataField())
{
}

// Hands the current preset's author, as the database now has it, to the engine, so that the
// engine's text agrees with the stored one after an edit. Without a current preset, the parameter
// or a database record there is nothing to set and it returns quietly.
void PresetAuthorParentFolder::afterOwnFieldChanged()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list || !list->currentPresetID)
        return;
    const auto parameter = list->engine().findParameter(kCoreModule, kAuthorParameter);
    if (!parameter)
        return;
    if (const auto metaData = list->getDatabase()->impl().presetMetaData(*list->currentPresetID))
        list->engine().setParameterText(*parameter, metaData->author);
}

PresetBankParentFolder::PresetBankParentFolder(std::string name)
    : PresetMetaDataParentFolder(std::move(name), bankMetaDataField())
{
}

// ------------------------------------------------------------- value folders

PresetMetaDataFolder::PresetMetaDataFolder(std::string name, std::string queryCondition,
                                           std::string value, std::string dropText,
                                           int32_t fieldCode)
    : PresetFolderWithCountInName(std::move(name)),
      condition(std::move(queryCondition)), parameters{std::move(value)},
      dropActionText(std::move(dropText)), field(fieldCode)
{
}

bool PresetMetaDataFolder::isNoValueFolder() const
{
    return getNameRef() == metaDataFieldOf(field).noValueName;
}

// Value folders borrow the icon of their parent, which differs for author and bank; a value folder
// without a parent has none.
AM_Graphic* PresetMetaDataFolder::getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted)
{
    if (isNoValueFolder())
        return iconNamed(viewMan, wanted, kUntaggedIcon);
    return getParent() ? getParent()->getIcon(viewMan, wanted) : nullptr;
}

std::string PresetMetaDataFolder::getDeleteActionText()
{
    // The test is needed because metaDataFieldOf answers an unknown code with the author field,
    // which would offer to remove authors.
    if (field == kAuthorFieldCode || field == kBankFieldCode)
        return metaDataFieldOf(field).deleteText;
    return {};
}

// Uses the same condition, junk preference, folder restriction and bound value as listPresets. A
// change to one must be made in the other too, or the count would no longer match the presets
// listed.
uint32_t PresetMetaDataFolder::countPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return 0;
    return countPresetsWith(*list,
                            buildConditionCountQuery(condition,
                                                     list->preference(ModulePresetList::kShowJunk),
                                                     currentFolderRestriction(*list)),
                            parameters);
}

// The value is passed as a parameter and not written into the SQL, so a name with a quote, such as
// O'Neil, needs no escaping.
PresetListItems PresetMetaDataFolder::listPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return {};
    return listPresetsWith(*list,
                           buildConditionListQuery(condition,
                                                   list->preference(ModulePresetList::kShowJunk),
                                                   currentFolderRestriction(*list)),
                           parameters, this);
}

void PresetMetaDataFolder::onAttached()
{
    PresetFolder::onAttached();
    markCountStale();
}

// Tells how many dropped presets the drop would change. For a folder with a value that is the
// number accepted by the list; for the folder without one it is those that have a value to lose.
// Of five library presets, two with an author, "Ann" reports 5 and "[no Author]" reports 2. A
// result of 0 makes checkDrop refuse them.
uint32_t PresetMetaDataFolder::countDroppedPresets(ModulePresetList& list,
                                                   const std::vector<fs::path>& paths)
{
    const uint32_t accepted = list.countLibraryPresets(paths, isRealNativePresetFile);
    if (accepted == 0 || !isNoValueFolder())
        return accepted;
    if (!list.hasUsableDatabase())
        return 0;
    AM_Presets::Database::Impl& impl = list.getDatabase()->impl();
    uint32_t withValue = 0;
    // A path the database doesn't know has no ID and is passed over.
    for (const fs::path& path : paths)
        if (const std::optional<int64_t> id = impl.presetIDForFile(path))
            if (!impl.presetField(field, *id).empty())
                ++withValue;
    return withValue;
}

// Looks at presets first, unlike the parent's checkDrop, and adds the presets inside folders
// dragged with them. Two presets dragged with a folder of three library presets onto "Ann" add 5
// to the number.
void PresetMetaDataFolder::checkDrop(AM_DragDrop::ReceiverResponse& response,
                                     AM_DragDrop::Session& session)
{
    ModulePresetList* list = getOwnerList();
    if (!list)
        return;
    const std::string fieldName = metaFieldName(field);
    AM_Clipboard::Item* folders = findClipboardItem(session, AM_Clipboard::Type::Folders);
    if (AM_Clipboard::Item* presets = findPresetItem(session, *list))
    {
        // Promised presets end the check here, even if folders are dragged too.
        if (presets->promised)
            return;
        // Folders dropped with the presets count as a folder dropped alone.
        const uint32_t count =
            countDroppedPresets(*list, itemPaths(*presets)) +
            (folders ? list->countLibraryPresets(itemPaths(*folders), isRealNativePresetFile) : 0);
        if (count == 0)
            return;
        response.number += count;
        // The text describes a change of value, so it is set when the chosen effect is the label
        // move and left alone for any other. The folder's name goes in separately, for the %1 in
        // "Change Author To %1".
        if (chooseLabelledEffect(response, session, kLabelMoveMask) ==
            AM_DragDrop::Effect::kLabelMove)
        {
            response.message = dropActionText;
            response.insert = getFileNameRef();
        }
        return;
    }
    if (!folders)
        return;
    if (folders->promised)
    {
        const PresetFolder* dragged = draggedFolderOf(session, *list);
        if (!dragged)
            return;
        response.number = 1;
        chooseLabelledEffect(response, session, kLabelMoveMask);
        const auto* value = dynamic_cast<const PresetMetaDataFolder*>(dragged);
        // Dropping one author folder on another unites two values and is announced as a merge; a
        // bank folder dropped on an author folder merely gives its presets that author.
        // performDrop makes the same distinction, so the two tests must stay alike.
        if (value && value->field == field)
            response.message = fmt::format("Merge {} '{}' with '{}'", fieldName,
                                           dragged->getNameRef(), getNameRef());
        else
            response.message = fmt::format("Change {} to '{}'", fieldName, getNameRef());
        return;
    }
    const uint32_t count = list->countLibraryPresets(itemPaths(*folders), isRealNativePresetFile);
    if (count == 0)
        return;
    response.number += count;
    chooseLabelledEffect(response, session, kLabelMoveMask);
    response.message = fmt::format("Change {} to '{}'", fieldName, getNameRef());
}

// Gathers the paths, assigns the value and, after a merge, selects the target folder. The sources
// are taken in checkDrop's order, presets before folders, so that what was announced is what gets
// changed.
bool PresetMetaDataFolder::performDrop(AM_DragDrop::Session& session)
{
    ModulePresetList* list = getOwnerList();
    if (!list)
        return false;
    std::vector<fs::path> paths;
    bool merge = false;
    AM_Clipboard::Item* folders = findClipboardItem(session, AM_Clipboard::Type::Folders);
    if (AM_Clipboard::Item* presets = findPresetItem(session, *list))
        paths = presetAndFolderPaths(*presets, folders);
    else if (folders)
    {
        if (folders->promised)
        {
            const auto* value =
                dynamic_cast<const PresetMetaDataFolder*>(draggedFolderOf(session, *list));
            // Worked out before the assignment, which may destroy the dragged folder as well.
            merge = value && value->field == field;
            paths = collectDraggedFolderPresets(session, *list);
        }
        else
            paths = itemPaths(*folders);
    }
    if (paths.empty())
        return false;
    // The assignment rebuilds the value folders, this one included: what is
    // needed afterwards is kept here first.
    const std::string treePath = getTreePath();
    // An empty text takes the value away: on "[no Author]" the dropped presets lose their author,
    // on "Ann" they get "Ann".
    const bool assigned =
        list->assignMetaData(field, paths, isNoValueFolder() ? std::string() : getNameRef(), true);
    // The target is looked up again by its path because the rebuild may have replaced the object.
    // If it isn't found, the selection is left alone and the drop still counts as done.
    if (assigned && merge)
        if (PresetFolder* again = list->getRoot()->findChildByPath(treePath, false))
            list->selectFolder(again, true);
    return assigned;
}

// Renames by merging the old value into the new one, so a name that another folder already has
// joins the two instead of making a second folder.
void PresetMetaDataFolder::rename(const std::string& newName)
{
    ModulePresetList* list = getOwnerList();
    if (!list || !passesMetaDataNameCheck(newName))
        return;
    // This folder may be gone once the value is renamed.
    const int32_t code = field;
    // Copied, since getNameRef may refer into this folder, and the merge can destroy it while the
    // name is still in use.
    const std::string oldName = getNameRef();
    list->mergeMetaData(code, oldName, newName);
}

// Handles the delete action alone. The paths passed in are ignored: the action concerns the
// presets of this folder, whatever is selected in the list.
bool PresetMetaDataFolder::performMenuAction(const std::string& action,
                                             const std::vector<fs::path>& /*paths*/)
{
    ModulePresetList* list = readyListOf(*this);
    if (!list || !canDelete() || action != getDeleteActionText())
        return false;
    // The native presets the database knows lose the value, in the database
    // and their files (one whose file cannot take it keeps it in both). Once
    // every list hears of the change the parent rebuilds, and this folder,
    // now without presets, is gone: nothing of it is used after.
    list->assignMetaData(field, getPresetPaths(), std::string(), true);
    return true;
}
