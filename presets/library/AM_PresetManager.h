// The one process-wide preset manager through which every module preset
// list comes into being: it builds the patch library's tree over the preset
// database (module "Presets") or a plain file-system list for any other
// module, and keeps every database it opened for the life of the process, so
// that all lists of all editors in the process that use one database file
// share one database object.
//
// Thread: user interface; getInstance is safe from any thread.
#pragma once

#include "presets/AM_TagModel.h"
#include "presets/library/AM_PresetLibraryHost.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetCategoryFolders.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PresetDBFolder;

class AM_PresetManager
{
public:
    // The manager, made at the first call; the first call also installs
    // SQLite's log callback.
    static AM_PresetManager& getInstance();

    // A new list for the module, with its tree built; the caller owns it.
    virtual std::unique_ptr<ModulePresetList>
    createModulePresetList(AM_PresetLibraryViewMan& owner, const std::string& moduleName,
                           const std::string& moduleShortName, uint32_t listMode,
                           uint64_t maxNameLength) = 0;
    virtual ~AM_PresetManager() = default;
};

class AM_PresetManagerImpl : public AM_PresetManager
{
public:
    // The view manager's folder path that holds the skin's "Scripts" folder.
    static constexpr int32_t kScriptsPath = 3;

    AM_PresetManagerImpl();
    // Tells every listener of every database that it closes, then lets the
    // databases go.
    ~AM_PresetManagerImpl() override;
    AM_PresetManagerImpl(const AM_PresetManagerImpl&) = delete;
    AM_PresetManagerImpl& operator=(const AM_PresetManagerImpl&) = delete;

    std::unique_ptr<ModulePresetList> createModulePresetList(AM_PresetLibraryViewMan& owner,
                                                             const std::string& moduleName,
                                                             const std::string& moduleShortName,
                                                             uint32_t listMode,
                                                             uint64_t maxNameLength) override;

    // The database of that file: one this manager holds already (the same
    // main file), else a new one; on failure an in-memory one. Never null.
    std::shared_ptr<AM_Presets::Database> openDatabase(const std::string& path);
    std::shared_ptr<AM_Presets::Database> openMemoryDatabase();

    // The patch library's tree over the database.
    void scanPresetFolders(ModulePresetList& list, uint32_t listMode,
                           const std::string& moduleTypeName, const AM_LibraryProduct& product,
                           const boost::filesystem::path& scriptsFolder);
    // A file-system list's tree: one "Local" folder.
    void buildFileSystemTree(ModulePresetList& list, uint32_t listMode,
                             const std::string& moduleTypeName, const AM_LibraryProduct& product);
    // A domain folder on the directory of the folder kind and type; null,
    // with a log line, when there is none.
    std::unique_ptr<PresetDBFolder> createDomainFolder(uint32_t kind, uint32_t type,
                                                       const std::string& name,
                                                       const AM_LibraryProduct& product,
                                                       const std::string& moduleTypeName);
    void addLocalFileSystemFolder(ModulePresetList& list, PresetRootFolder& root,
                                  const boost::filesystem::path& directory);

    // The folder factory of the category folders (its base by default).
    void setCategoryFolders(std::unique_ptr<PresetCategoryFolders> factory);

    size_t databaseCount() const { return held.size(); }

private:
    // The timer task that ticks one database on every GUI tick.
    class DatabaseTicker : public AM_TimerClient
    {
    public:
        explicit DatabaseTicker(AM_Presets::Database& db) : database(db) {}
        bool onTimer() override { return database.timerCallback(); }

    private:
        AM_Presets::Database& database;
    };
    // The open of a database file that another process keeps locked, tried
    // at creation and then on every tick of the list's view manager until
    // it gets through; then the list gets its database as if the first try
    // had done it.
    class PendingOpen : public AM_TimerClient
    {
    public:
        PendingOpen(AM_PresetManagerImpl& owner, ModulePresetList& forList,
                    std::shared_ptr<AM_Presets::Database> db, boost::filesystem::path tags,
                    boost::filesystem::path nksMap)
            : manager(owner), list(forList), database(std::move(db)), tagsFile(std::move(tags)),
              nksMapFile(std::move(nksMap))
        {
        }
        // True when the open got through and the list has its database; a
        // file still locked gives false (logged at the first try only).
        bool tryOpen();
        bool onTimer() override;
        bool isDone() const { return done; }
        // A file whose open met damaged pages: the box, then a database in
        // memory over the same root folders, opened and given to the list.
        void openInMemory(const std::exception& damage);
        // The list went (or heard the database close) before the open got
        // through.
        bool isAbandoned() const;

    private:
        AM_PresetManagerImpl& manager;
        ModulePresetList& list;
        std::shared_ptr<AM_Presets::Database> database;
        boost::filesystem::path tagsFile;
        boost::filesystem::path nksMapFile;
        bool triedBefore = false;
        bool done = false;
    };
    struct HeldDatabase
    {
        std::shared_ptr<AM_Presets::Database> database;
        std::unique_ptr<DatabaseTicker> ticker;
    };

    HeldDatabase& hold(std::shared_ptr<AM_Presets::Database> database);
    HeldDatabase* findHeld(const AM_Presets::Database& database);
    // Drops the manager's hold of the database (and its ticker).
    void letGo(const AM_Presets::Database& database);
    // Notes the database in memory that stands for the damaged file.
    void standIn(const std::string& path, std::shared_ptr<AM_Presets::Database> database);
    // The database in memory standing for the damaged file at the path, or null.
    std::shared_ptr<AM_Presets::Database> standingFor(const std::string& path) const;
    // Renames N_L.db to N_L.presetsdb once, when only the old file exists.
    static void migrateLegacyDatabase(const boost::filesystem::path& databaseFile,
                                      const boost::filesystem::path& legacyFile);
    // Gives the list its opened database: delegate, timer task, category
    // folders and the first selected folder.
    void attachOpenedDatabase(ModulePresetList& list,
                              const std::shared_ptr<AM_Presets::Database>& database);
    // Selects "Local" (else "User") and applies the folder expansion.
    static void selectFirstDomainFolder(ModulePresetList& list);
    // The search, bank, favourite, junk, tag, author and duplicate-name
    // folders below the root.
    void addCategoryFolders(ModulePresetList& list, AM_Presets::Database& database);
    std::unique_ptr<PresetFolder> createTagsFolder(const AM_Tags::Description& tags);
    std::unique_ptr<PresetFolder> createCategoriesFolder(const AM_Tags::Description& tags);
    std::unique_ptr<PresetFolder> createTagGroupFolder(const AM_Tags::Description& tags,
                                                       const std::string& groupName,
                                                       std::optional<int64_t> parentTagID);

    std::vector<HeldDatabase> held;
    // The database in memory that stands for a file found damaged, by the
    // file's canonical path: every later list of the process shares it, as
    // lists share a file's database, instead of meeting the file (and its
    // box) once more.
    std::vector<std::pair<std::string, std::shared_ptr<AM_Presets::Database>>> damagedFiles;
    // Opens waiting for a locked file; done ones are dropped at the next
    // patch-library tree, never during a tick.
    std::vector<std::unique_ptr<PendingOpen>> pendingOpens;
    std::unique_ptr<PresetCategoryFolders> categories;
};

// Thread: any. True for a ".qxp" file whose name does not begin with "._".
bool isRealNativePresetFile(const boost::filesystem::path& path);
