// The preset manager: the lists, the patch library's tree over the shared
// databases, and the plain file-system lists.
#include "presets/library/AM_PresetManager.h"

#include "AM_Files/AM_FilesystemSupport.h"
#include "AM_Files/AM_FindDirectory.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_SearchLists.h"
#include "presetdb/AM_Sqlite.h"
#include "presets/AM_PresetFileType.h"
#include "presets/library/AM_LibraryFiles.h"
#include "presets/library/AM_ModuleNames.h"
#include "presets/library/PresetFileFolder.h"

#include <boost/filesystem/operations.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace fs = boost::filesystem;

namespace
{

// Builds the folder tree of each new preset list and keeps the databases behind those trees.
// createModulePresetList takes one of two paths: the library module goes through
// scanPresetFolders, which resolves the domain folders, opens the shared database and lets a
// PendingOpen finish the job, while other modules get a plain directory tree. A successful open
// ends in attachOpenedDatabase, which registers the list as listener, hands it the database's
// ticker and adds the category folders. Lists share databases through the held vector, and
// damagedFiles redirects a damaged file's path to a database in memory. Root folders have to be
// registered before a database is opened, and a list has to be known to be alive before a tick
// touches it.
constexpr const char* kTagsIcon = "BrowserIcon-TagsFolder";
constexpr const char* kFactoryPrefix = "Factory";

// The folder kind the list mode looks its folders up with.
uint32_t folderKindOf(uint32_t listMode)
{
    // Modes other than module and tuning fall through to the preset folders, so an unknown mode
    // value still gives a usable kind.
    switch (listMode)
    {
        case ModulePresetList::kModeModule:
            return SDir_Modules;
        case ModulePresetList::kModeTuning:
            return SDir_Tunefiles;
        default:
            return SDir_Presets;
    }
}

AM_ProductNames namesOf(const AM_LibraryProduct& product)
{
    return {product.makerName, product.productName, product.name, {}};
}

fs::path withoutTrailingSeparator(const fs::path& path)
{
    // Takes off one separator at most: "/a/b/" becomes "/a/b". The size test keeps a bare "/" from
    // turning into an empty path.
    std::string text = path.string();
    if (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

std::string canonicalText(const std::string& path)
{
    // Gives two spellings of one file the same text, so that paths can be compared as strings. The
    // weak form resolves the part of the path that exists and accepts a tail that does not, which
    // a database file not yet created needs. On an error the absolute path serves instead, with
    // links left unresolved.
    boost::system::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path), ec);
    return ec ? fs::absolute(path).string() : canonical.string();
}

// Folds the folder and collapses it: the manager's folders start closed.
std::unique_ptr<PresetFolder> collapsed(std::unique_ptr<PresetFolder> folder)
{
    // A null folder passes through, so callers can wrap a factory call directly and test the
    // result later.
    if (folder)
        folder->setExpanded(false);
    return folder;
}

} // namespace

// ------------------------------------------------------------- the instance

AM_PresetManager& AM_PresetManager::getInstance()
{
    // A function-local static is constructed once even when several threads make the first call
    // together, and it is destroyed at process exit, which is when the destructor tells the
    // remaining listeners.
    static AM_PresetManagerImpl instance;
    return instance;
}

AM_PresetManagerImpl::AM_PresetManagerImpl() : categories(std::make_unique<PresetCategoryFolders>())
{
    AM_Sqlite::installLogCallback();
}

AM_PresetManagerImpl::~AM_PresetManagerImpl()
{
    // The listeners are told while the entries are still held, so each database is alive during
    // its databaseClosing calls; clearing the vector first could leave them a dead reference.
    for (HeldDatabase& entry : held)
    {
        // A copy: the listeners take themselves out while they are told.
        const std::vector<AM_Presets::DatabaseUpdatesDelegate*> listeners =
            entry.database->impl().delegates();
        for (AM_Presets::DatabaseUpdatesDelegate* listener : listeners)
            listener->databaseClosing(*entry.database);
    }
    held.clear();
}

void AM_PresetManagerImpl::setCategoryFolders(std::unique_ptr<PresetCategoryFolders> factory)
{
    // Null puts the base factory back, so categories is never null and the tree builders use it
    // unchecked. Only trees built afterwards see the new factory.
    categories = factory ? std::move(factory) : std::make_unique<PresetCategoryFolders>();
}

std::unique_ptr<ModulePresetList> AM_PresetManagerImpl::createModulePresetList(
    AM_PresetLibraryViewMan& owner, const std::string& moduleName,
    const std::string& moduleShortName, uint32_t listMode, uint64_t maxNameLength)
{
    // The long name does double duty: it takes part in the module directory lookup and in the
    // names of the database and tags files, so a change to it points a list at other files.
    const std::string typeName = getModuleLongName(moduleName);
    registerModuleNames(getModuleShortName(moduleShortName), typeName);
    const AM_LibraryProduct product = owner.engine().getProductDescriptor();
    auto list = std::make_unique<ModulePresetList>(owner, product.name, moduleName, moduleShortName,
                                                   listMode);
    try
    {
        // Without a scripts path the library list is returned with no tree and no database, since
        // scanPresetFolders is what creates its root folder.
        if (moduleName == ModulePresetList::kLibraryModule)
        {
            if (const auto scripts = owner.getPath(kScriptsPath))
            {
                AM_FilesystemSupport::makeWritable(*scripts);
                scanPresetFolders(*list, listMode, typeName, product, *scripts);
            }
        }
        else
            buildFileSystemTree(*list, listMode, typeName, product);
    }
    catch (const std::exception& e)
    {
        // The list is usable with whatever tree it got; the editor goes on.
        AM_STD::log("ERROR: building the preset folders of '%s' failed: %s", moduleName.c_str(),
                    e.what());
    }
    list->maxNameLength = maxNameLength;
    return list;
}

// ---------------------------------------------------------------- databases

AM_PresetManagerImpl::HeldDatabase*
AM_PresetManagerImpl::findHeld(const AM_Presets::Database& database)
{
    // Compares object identity, not file paths. The pointer leads into the vector, so it holds
    // only until the next hold or letGo.
    for (HeldDatabase& entry : held)
        if (entry.database.get() == &database)
            return &entry;
    return nullptr;
}

void AM_PresetManagerImpl::letGo(const AM_Presets::Database& database)
{
    // The ticker is destroyed at once with its entry, but the database object lives on for as long
    // as a list or a pending open still shares it.
    held.erase(std::remove_if(held.begin(), held.end(),
                              [&](const HeldDatabase& entry)
                              { return entry.database.get() == &database; }),
               held.end());
}

AM_PresetManagerImpl::HeldDatabase&
AM_PresetManagerImpl::hold(std::shared_ptr<AM_Presets::Database> database)
{
    // Holding the same database twice gives the existing entry, so there is one ticker per
    // database however many lists attach.
    if (HeldDatabase* entry = findHeld(*database))
        return *entry;
    // Made before the move below, while the pointer can still be dereferenced. The ticker sits on
    // the heap, so the raw pointers that lists and view managers keep stay valid when the vector
    // grows; the returned reference to the entry does not.
    auto ticker = std::make_unique<DatabaseTicker>(*database);
    held.push_back({std::move(database), std::move(ticker)});
    return held.back();
}

std::shared_ptr<AM_Presets::Database> AM_PresetManagerImpl::openDatabase(const std::string& path)
{
    const std::string wanted = canonicalText(path);
    for (const HeldDatabase& entry : held)
    {
        // A database in memory has no file name here (null or empty), so it is never handed out as
        // a match for a file.
        const char* name = sqlite3_db_filename(entry.database->impl().connection().get(), "main");
        if (name && *name && canonicalText(name) == wanted)
            return entry.database;
    }
    // Has to come before the new open, or a file already found damaged would be opened again for
    // each later list.
    if (std::shared_ptr<AM_Presets::Database> standing = standingFor(path))
        return standing;
    std::shared_ptr<AM_Presets::Database> database = hold(AM_Presets::openDatabase(path)).database;
    // A file that could not be used gives a database in memory (the box has
    // said so).
    if (path != ":memory:" && database->impl().path() == ":memory:")
        standIn(path, database);
    return database;
}

void AM_PresetManagerImpl::standIn(const std::string& path,
                                   std::shared_ptr<AM_Presets::Database> database)
{
    damagedFiles.emplace_back(canonicalText(path), std::move(database));
}

std::shared_ptr<AM_Presets::Database>
AM_PresetManagerImpl::standingFor(const std::string& path) const
{
    const std::string wanted = canonicalText(path);
    for (const auto& [damaged, standing] : damagedFiles)
        if (damaged == wanted)
            return standing;
    return nullptr;
}

std::shared_ptr<AM_Presets::Database> AM_PresetManagerImpl::openMemoryDatabase()
{
    return hold(std::make_shared<AM_Presets::Database>(":memory:")).database;
}

void AM_PresetManagerImpl::migrateLegacyDatabase(const fs::path& databaseFile,
                                                 const fs::path& legacyFile)
{
    // The status is read without following links, so even a dangling link under the new name
    // counts as present and is not replaced. A status that cannot be determined also stops the
    // rename, because only a definite "not found" lets it go on.
    boost::system::error_code ec;
    if (fs::symlink_status(databaseFile, ec).type() != fs::file_not_found ||
        !fs::exists(legacyFile))
        return;
    // A failed rename is logged and not thrown, so the caller goes on to open the database under
    // the new name.
    if (!renameReplacing(legacyFile, databaseFile, ec))
        AM_logFormatted("ERROR:{}", ec.message());
}

// --------------------------------------------------------- the patch library

std::unique_ptr<PresetDBFolder>
AM_PresetManagerImpl::createDomainFolder(uint32_t kind, uint32_t type, const std::string& name,
                                         const AM_LibraryProduct& product,
                                         const std::string& moduleTypeName)
{
    std::optional<fs::path> directory;
    try
    {
        // Module folders are looked up with the module's type name, the other kinds without it. A
        // lookup can fail by throwing or by giving no path; both end in the null return below, so
        // one missing domain does not stop the other.
        directory = kind == SDir_Modules
                        ? SFindModuleDirectory(type, product.makerName, product.productName,
                                               product.name, moduleTypeName)
                        : SFindDirectory(kind, type, product.makerName, product.productName,
                                         product.name, AM_FolderCreate);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("Error: %s", e.what());
    }
    if (!directory)
    {
        AM_STD::log("AM_View_Interface::scanPresetFolders createDomainFolder failed");
        return nullptr;
    }
    return std::make_unique<PresetDBFolder>(name, withoutTrailingSeparator(*directory));
}

void AM_PresetManagerImpl::scanPresetFolders(ModulePresetList& list, uint32_t listMode,
                                             const std::string& moduleTypeName,
                                             const AM_LibraryProduct& product,
                                             const fs::path& scriptsFolder)
{
    const uint32_t kind = folderKindOf(listMode);
    PresetRootFolder* root = list.createRootFolder();
    // Type 1 is the "Local" folder and type 0 the "User" folder. Either may be null, and the loop
    // below skips it.
    std::unique_ptr<PresetDBFolder> domains[] = {
        createDomainFolder(kind, 1, ModulePresetList::kLocalFolder, product, moduleTypeName),
        createDomainFolder(kind, 0, ModulePresetList::kUserFolder, product, moduleTypeName)};

    const AM_ProductNames names = namesOf(product);
    const auto databaseFolder = SFindDirectoryForProduct(SDir_PresetDatabase, 0, &names, 0);
    // Leaves the list with a bare root: the domain folders are not attached yet and go away with
    // this function.
    if (!databaseFolder)
    {
        AM_STD::log("Failed to initialize the database");
        return;
    }
    // For product "P" and type "T" the files are "P_T.presetsdb", "P_T.db" and "P_T.tags", but
    // "P.nksmap": the map is per product and shared by its module types.
    const std::string stem = product.name + "_" + moduleTypeName;
    const fs::path databaseFile = *databaseFolder / (stem + ".presetsdb");
    // Has to run before openDatabase, since the rename is skipped once a file with the new name
    // exists.
    migrateLegacyDatabase(databaseFile, *databaseFolder / (stem + ".db"));
    const fs::path tagsFile = scriptsFolder / (stem + ".tags");
    const fs::path nksMapFile = scriptsFolder / (product.name + ".nksmap");

    std::shared_ptr<AM_Presets::Database> database = openDatabase(databaseFile.string());
    const auto start = std::chrono::steady_clock::now();
    bool any = false;
    for (auto& domain : domains)
    {
        if (!domain)
            continue;
        domain->setShown(false);
        // addChild takes ownership and returns the folder in its place, so the tree path is read
        // only after this. The downcast below holds because the array contains only PresetDBFolder
        // objects.
        PresetFolder* attached = root->addChild(std::move(domain));
        database->addRootFolder(attached->getTreePath(),
                                static_cast<PresetDBFolder*>(attached)->getDirectory());
        any = true;
    }
    AM_STD::log("added folders for '%s' in %.3f sec.\n", moduleTypeName.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // With no domain folder there is nothing to index, so the list gets no database and no
    // category folders.
    if (!any)
        return;

    // Finished and abandoned tasks are swept here because a task may not be destroyed from inside
    // its own onTimer.
    pendingOpens.erase(std::remove_if(pendingOpens.begin(), pendingOpens.end(),
                                      [](const std::unique_ptr<PendingOpen>& pending)
                                      { return pending->isDone() || pending->isAbandoned(); }),
                       pendingOpens.end());
    // The first try runs right away on a task that is not in pendingOpens yet. On success it is
    // destroyed at the return, so nothing may keep a pointer to it; if the open throws, the list
    // keeps its domain folders.
    auto pending = std::make_unique<PendingOpen>(*this, list, database, tagsFile, nksMapFile);
    if (pending->tryOpen())
        return;
    // Another process keeps the file locked: the list shows its folders
    // meanwhile, and the view manager's next ticks try again. The list
    // listens to the database already (it shows it as refreshing) and holds
    // the task as its database timer, so that a list that goes first, or
    // hears that the database closes, takes the task out of its view
    // manager.
    list.setDatabase(database);
    database->impl().addDelegate(&list);
    // The list and its view manager keep this raw pointer. Moving the unique_ptr into pendingOpens
    // below does not move the task itself, so the address stays good.
    list.setDatabaseTimer(pending.get());
    list.getViewMan().addTimerTask(pending.get());
    selectFirstDomainFolder(list);
    pendingOpens.push_back(std::move(pending));
}

bool AM_PresetManagerImpl::PendingOpen::isAbandoned() const
{
    // Only compared, never followed: the list may be gone.
    const auto& delegates = database->impl().delegates();
    // Being a listener serves as the sign of life: scanPresetFolders registers the list before the
    // task waits, so a missing entry means that the list has gone or has let the database go.
    return std::find(delegates.begin(), delegates.end(),
                     static_cast<const AM_Presets::DatabaseUpdatesDelegate*>(&list)) ==
           delegates.end();
}

bool AM_PresetManagerImpl::PendingOpen::tryOpen()
{
    // Remembered before anything can throw. It limits the lock warning to the first try and lets a
    // later success be logged.
    const bool first = !triedBefore;
    triedBefore = true;
    // Another editor's open got through first and found the file damaged:
    // that database was let go for one in memory, which this list shares as
    // a later editor does, rather than opening the damaged one once more (a
    // second box, and a browser on the damaged file for the rest of the run).
    if (std::shared_ptr<AM_Presets::Database> standing =
            manager.standingFor(database->impl().path());
        standing && standing != database)
    {
        // At the first try the list is not a listener yet, at a retry it is, hence the check.
        // attachOpenedDatabase registers it with the replacement.
        const auto& delegates = database->impl().delegates();
        if (std::find(delegates.begin(), delegates.end(), &list) != delegates.end())
            database->impl().removeDelegate(&list);
        database = std::move(standing);
    }
    try
    {
        database->impl().open(tagsFile, nksMapFile,
                              list.preference(ModulePresetList::kProfilePresetScan),
                              list.preference(ModulePresetList::kScanOnStartup),
                              list.preference(ModulePresetList::kSlowPresetScan));
    }
    catch (const AM_Sqlite::sqlite_exception& e)
    {
        // Three outcomes: a lock gives false and another try at the next tick, damage switches to
        // a database in memory, and anything else is rethrown, to createModulePresetList at the
        // first try or to onTimer later.
        if (!AM_Sqlite::isLockConflict(e))
        {
            if (!AM_Presets::isDamagedDatabase(database->impl().path(), e))
                throw;
            openInMemory(e);
            return true;
        }
        if (first)
            AM_logFormatted("WARNING: preset database '{}' is locked by another process ({}); "
                            "it is opened as soon as it is free",
                            database->impl().path(), e.what());
        return false;
    }
    if (!first)
        AM_logFormatted("preset database '{}' opened after it was locked", database->impl().path());
    // Set before attaching, so a further tick of this task does nothing.
    done = true;
    manager.attachOpenedDatabase(list, database);
    return true;
}

void AM_PresetManagerImpl::PendingOpen::openInMemory(const std::exception& damage)
{
    // The file opened, but its pages are damaged: without this the list kept
    // no database and the browser stayed empty without a word. As with a
    // file that cannot be opened at all, the user is told and the library
    // goes on with a database in memory over the same folders; the file is
    // left as it is. The damaged one is let go, and every later list of the
    // process shares the one in memory.
    const std::shared_ptr<AM_Presets::Database> damaged = database;
    AM_Presets::reportUnusableDatabase(damaged->impl().path(), damage);
    // From here database means the one in memory. The local pointer keeps the damaged one alive
    // while its roots and listeners are still read, even after letGo.
    database = manager.openMemoryDatabase();
    manager.standIn(damaged->impl().path(), database);
    // The roots are copied before the open below, so that the database in memory covers the same
    // folders under the same tree paths.
    for (const AM_Presets::RootFolder& root : damaged->impl().roots())
        database->addRootFolder(root.dbRootPath, root.folder);
    const auto& delegates = damaged->impl().delegates();
    if (std::find(delegates.begin(), delegates.end(), &list) != delegates.end())
        damaged->impl().removeDelegate(&list);
    manager.letGo(*damaged);
    database->impl().open(tagsFile, nksMapFile,
                          list.preference(ModulePresetList::kProfilePresetScan),
                          list.preference(ModulePresetList::kScanOnStartup),
                          list.preference(ModulePresetList::kSlowPresetScan));
    done = true;
    manager.attachOpenedDatabase(list, database);
}

bool AM_PresetManagerImpl::PendingOpen::onTimer()
{
    // Has to come before any use of the list, which may already be destroyed when the task is
    // abandoned. The result is true in every case; the task leaves the view manager through
    // removeTimerTask, not through its return value.
    if (done || isAbandoned())
        return true;
    try
    {
        if (tryOpen())
            list.getViewMan().removeTimerTask(this);
    }
    catch (const std::exception& e)
    {
        // Not a lock: trying again would fail the same way. The list keeps
        // its folders, as a failed first open leaves them.
        AM_logFormatted("ERROR: opening the preset database '{}' failed: {}",
                        database->impl().path(), e.what());
        // Done means finished, not successful: it stops further tries and lets the next sweep in
        // scanPresetFolders drop the task.
        done = true;
        list.getViewMan().removeTimerTask(this);
    }
    return true;
}

void AM_PresetManagerImpl::attachOpenedDatabase(
    ModulePresetList& list, const std::shared_ptr<AM_Presets::Database>& database)
{
    // The common end of a first open, a delayed one and the fallback in memory, so it has to cope
    // with a list that is already a listener and one that is not.
    AM_Presets::Database::Impl& impl = database->impl();
    list.setDatabase(database);
    const auto& delegates = impl.delegates();
    // After a wait the list is registered already; the check keeps it from being added twice and
    // told everything twice.
    if (std::find(delegates.begin(), delegates.end(), &list) == delegates.end())
        impl.addDelegate(&list);
    // Normally finds the entry made when the database was opened. Its ticker then takes the place
    // of a pending open as the list's database timer.
    HeldDatabase& entry = hold(database);
    list.setDatabaseTimer(entry.ticker.get());
    list.getViewMan().addTimerTask(entry.ticker.get());
    // Only a folder cache that was restored has content to show at once, so the domain folders are
    // rebuilt from it before the first selection.
    if (impl.folderCacheRestored())
        list.rebuildDomainFolders();

    addCategoryFolders(list, *database);
    selectFirstDomainFolder(list);
}

void AM_PresetManagerImpl::selectFirstDomainFolder(ModulePresetList& list)
{
    PresetRootFolder* root = list.getRoot();
    // "Local" is preferred and "User" is the fallback. scanPresetFolders returns early when it
    // could attach neither, so at least one was added before this runs.
    PresetFolder* first = root->findChildByName(ModulePresetList::kLocalFolder, true);
    if (!first)
        first = root->findChildByName(ModulePresetList::kUserFolder, true);
    list.selectFolder(first, true);
    list.applyFolderExpansion();
}

void AM_PresetManagerImpl::addCategoryFolders(ModulePresetList& list,
                                              AM_Presets::Database& database)
{
    AM_Presets::Database::Impl& impl = database.impl();
    PresetRootFolder& root = *list.getRoot();
    // Every category folder starts hidden, like the domain folders. A null folder is skipped, so a
    // factory can leave one out by returning null.
    const auto attach = [&](std::unique_ptr<PresetFolder> folder)
    {
        if (folder)
        {
            folder->setShown(false);
            root.addChild(std::move(folder));
        }
    };
    // The history and the saved searches use the same kind of folder, with the flag telling them
    // apart; each appears only when the database has it.
    if (impl.searchHistory())
        attach(collapsed(categories->createSearchFolder(impl.searchHistory(), true)));
    if (impl.savedSearches())
        attach(collapsed(categories->createSearchFolder(impl.savedSearches(), false)));
    // Runs after both search folders have been added to the tree, so that the list can find them.
    if (impl.folderCacheRestored())
        list.searchesChanged(database);

    attach(collapsed(categories->createBankFolder()));
    attach(categories->createFavouritesFolder(impl.favouritesCount()));
    attach(collapsed(categories->createFavouriteFolder(0)));
    const AM_Tags::Description& tags = impl.tagModel();
    // A tag model with no group or a single one gives no "Tags" folder at all.
    if (tags.groups.size() >= 2)
        attach(collapsed(createTagsFolder(tags)));
    attach(collapsed(categories->createAuthorFolder()));
    if (list.preference(ModulePresetList::kDuplicateNamesFolder))
        attach(categories->createDuplicateNameFolder());
}

std::unique_ptr<PresetFolder>
AM_PresetManagerImpl::createTagsFolder(const AM_Tags::Description& tags)
{
    auto folder = std::make_unique<PresetVirtualFolder>("Tags", kTagsIcon);
    const auto add = [&](std::unique_ptr<PresetFolder> child, bool shown)
    {
        // A group missing from the model comes back as null and is left out, so "Tags" may hold
        // fewer children than are asked for here.
        if (!child)
            return;
        child->setShown(shown);
        folder->addChild(collapsed(std::move(child)));
    };
    add(createCategoriesFolder(tags), false);
    add(createTagGroupFolder(tags, "Features", std::nullopt), false);
    // The only child of "Tags" that starts shown.
    add(createTagGroupFolder(tags, "Character", std::nullopt), true);
    add(categories->createUntaggedFolder(), false);
    return folder;
}

std::unique_ptr<PresetFolder>
AM_PresetManagerImpl::createCategoriesFolder(const AM_Tags::Description& tags)
{
    auto folder = std::make_unique<PresetVirtualFolder>("Categories", kTagsIcon);
    const AM_Tags::TagGroup* group = nullptr;
    // The first group with exactly this name is the parent; its subgroups are found by ID in the
    // second pass, so their position in the model does not matter.
    for (const AM_Tags::TagGroup& candidate : tags.groups)
        if (candidate.name == "Categories")
        {
            group = &candidate;
            break;
        }
    // An empty folder, not null, so "Categories" appears under "Tags" even when the model has no
    // such group.
    if (!group)
        return folder;
    for (const AM_Tags::TagGroup& sub : tags.groups)
    {
        // The parent ID is optional and is tested before it is read. Groups at the top level,
        // children of other groups and groups without a name are passed over.
        if (!sub.parentID || *sub.parentID != group->tagGroupID || sub.name.empty())
            continue;
        // Take subgroups "Bass" with two tags and "Lead" with one: with groups displayed this
        // gives two folders, otherwise three tag folders directly under "Categories".
        if (tags.displaysGroups)
        {
            if (auto child = createTagGroupFolder(tags, sub.name, std::nullopt))
                folder->addChild(std::move(child));
        }
        else
            for (const AM_Tags::Tag& tag : sub.tags)
                folder->addChild(categories->createTagFolder(tag, true, std::nullopt));
    }
    return folder;
}

std::unique_ptr<PresetFolder>
AM_PresetManagerImpl::createTagGroupFolder(const AM_Tags::Description& tags,
                                           const std::string& groupName,
                                           std::optional<int64_t> parentTagID)
{
    for (const AM_Tags::TagGroup& group : tags.groups)
    {
        if (group.name != groupName)
            continue;
        // The group is found by its internal name, while the display name, when there is one, only
        // labels the folder. A matching group without tags still gives a folder; null means that
        // no group has the name. The result is used unchecked below, so a replacement factory has
        // to return a folder here.
        auto folder = categories->createTagGroupFolder(
            group.displayName.empty() ? group.name : group.displayName, parentTagID);
        for (const AM_Tags::Tag& tag : group.tags)
            folder->addChild(categories->createTagFolder(tag, false, parentTagID));
        return folder;
    }
    return nullptr;
}

// ------------------------------------------------------- file-system lists

void AM_PresetManagerImpl::buildFileSystemTree(ModulePresetList& list, uint32_t listMode,
                                               const std::string& moduleTypeName,
                                               const AM_LibraryProduct& product)
{
    const uint32_t kind = folderKindOf(listMode);
    PresetRootFolder* root = list.createRootFolder();
    std::optional<fs::path> directory;
    try
    {
        const AM_ProductNames names = namesOf(product);
        // Only tuning lists use the tuning folder; every other mode ends up in the module
        // directory. Both lookups use type 1, the local one.
        directory = kind == SDir_Tunefiles
                        ? SFindDirectoryForProduct(SDir_Tunefiles, 1, &names, 0)
                        : SFindModuleDirectory(1, product.makerName, product.productName,
                                               product.name, moduleTypeName);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("Error: %s", e.what());
    }
    // Without a directory the list keeps an empty root and nothing is selected, but the folder
    // expansion is still applied.
    if (directory)
        addLocalFileSystemFolder(list, *root, *directory);
    list.applyFolderExpansion();
}

void AM_PresetManagerImpl::addLocalFileSystemFolder(ModulePresetList& list, PresetRootFolder& root,
                                                    const fs::path& directory)
{
    auto folder = std::make_unique<PresetFSFolder>(ModulePresetList::kLocalFolder, directory);
    folder->setShown(false);
    PresetFolder* local = root.addChild(std::move(folder));

    PresetFolder* chosen = nullptr;
    // The start folder is chosen in steps, and a later step acts only while nothing is chosen.
    // "Local" itself wins when it has presets or no subfolders.
    if (local->numChildren() == 0 || local->hasPresets())
        chosen = local;
    const std::vector<PresetFolder*> children = local->getChildren();
    // Matches at the start of the name only: "Factory Bank" counts, "My Factory" does not. With
    // "Bass" and "Factory Bank" both holding presets, the second is chosen even if it comes later.
    for (PresetFolder* child : children)
        if (!chosen && child->getNameRef().rfind(kFactoryPrefix, 0) == 0 && child->hasPresets())
            chosen = child;
    for (PresetFolder* child : children)
        if (!chosen && child->hasPresets())
            chosen = child;
    // When no folder has presets, "Local" is selected after all, so a folder is always selected.
    list.selectFolder(chosen ? chosen : local, true);
}

bool isRealNativePresetFile(const fs::path& path)
{
    // macOS writes "._" companion files next to real ones on some volumes. "._Lead.qxp" has the
    // right extension but holds no preset, so the name is checked as well.
    return isNativePresetFile(path) && path.filename().string().rfind("._", 0) != 0;
}
