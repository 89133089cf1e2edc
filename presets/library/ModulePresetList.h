// The model behind everything the editor shows of one module's presets: the
// folder tree with its selected and current folder, the presets of the
// selected folder, the current and the marked presets, the link to the
// engine through the "PCore" text parameters "PFile", "PFold" and "DFold",
// the twelve browser switches, the answers to the preset database's and the
// file system's notifications, and loading and saving presets by format.
//
// The browser views read the public fields; they hear of changes only
// through the numbered messages of AM_LibraryMessage.
//
// Thread: user interface, except postPendingPreset (any thread).
#pragma once

#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/AM_FilesystemObserver.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "ObjectLibrary/PreferencesSyncedValue.h"
#include "presetdb/AM_PresetDatabase.h"
#include "presets/library/AM_PendingPreset.h"
#include "presets/library/AM_PresetLibraryHost.h"
#include "presets/library/PresetFolder.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PresetFileFolder;

class ModulePresetList : public AM_Presets::DatabaseUpdatesDelegate,
                         public AM_FilesystemObserver::Listener,
                         public AM_TimerClient
{
public:
    // List modes: 0 the patch library, 1 a plain patch list, 2 one module's
    // presets, 4 the tuning files.
    static constexpr uint32_t kModeLibrary = 0;
    static constexpr uint32_t kModePatches = 1;
    static constexpr uint32_t kModeModule = 2;
    static constexpr uint32_t kModeTuning = 4;

    // The browser switches of section "PresetBrowser", in block order.
    enum BrowserPreference : int
    {
        kShowJunk = 0,
        kShowEmptyFolders,
        kShowTagInspector,
        kShowPresetInspector,
        kAlwaysSaveIntoUserFolder,
        kGenerationalSave,
        kDuplicateNamesFolder,
        kScanOnStartup,
        kProfilePresetScan,
        kSlowPresetScan,
        kShowFolderIcons,
        kConsolidateLibrary,
    };

    // The name the patch library's module carries, and its domain folders.
    static constexpr const char* kLibraryModule = "Presets";
    static constexpr const char* kLocalFolder = "Local";
    static constexpr const char* kUserFolder = "User";
    // The current name and extension of a list before anything was recorded.
    static constexpr const char* kNoPresetName = "...";
    static constexpr const char* kHostExtension = "host";

    // Registers with the view manager's timer tasks and creates the browser
    // switches; the preset manager builds the tree afterwards.
    ModulePresetList(AM_PresetLibraryViewMan& viewMan, std::string productName,
                     std::string moduleName, std::string moduleShortName, uint32_t listMode);
    // Leaves the timer tasks, the database's listeners and the file-system
    // observer.
    ~ModulePresetList() override;
    ModulePresetList(const ModulePresetList&) = delete;
    ModulePresetList& operator=(const ModulePresetList&) = delete;

    // ------------------------------------------------------------ the tree

    // A new root ("\", expanded) replaces and destroys the old one; the
    // selected and the current folder become the root.
    PresetRootFolder* createRootFolder();
    // Null for a patch library made without a Scripts folder.
    PresetRootFolder* getRoot() const { return root.get(); }
    // The file folders "Local" and "User" that exist, in that order.
    std::vector<PresetFileFolder*> getDomainFolders() const;
    // The preference "PresetManager"/"Folder Expansion Level": 1 when
    // missing, 999 for "all levels" and numbers of 5 and more, -1 for a
    // number followed by text.
    int32_t getFolderExpansionLevel();
    // Opens every folder whose depth is at most the level; the root stays
    // open.
    void applyFolderExpansion();
    // Makes the folder the selected one and lists its presets; see the
    // source for the marks and messages. Ignored while a selection runs.
    void selectFolder(PresetFolder* folder, bool announce);
    // Selects the selected folder again (the first top-level folder when it
    // is gone); with a database that is not usable, lists nothing.
    void reselectFolder(bool announce);
    // Makes a folder that holds files the current folder and mirrors it in
    // "PCore"/"DFold".
    void setCurrentFolder(PresetFolder* folder);
    // The folder at the selected path; none for a file folder whose
    // directory is gone.
    PresetFolder* getSelectedFolder() const;
    // The folder at the current folder path (the root for "\").
    PresetFolder* getCurrentFolder() const;
    // Rebuilds "Local" and "User" from the database's folder cache (from the
    // disk without a database) and opens again the folders that were open;
    // a current folder that is gone gives way to the nearest one above it.
    void rebuildDomainFolders();

    // --------------------------------------------------- current preset

    // Records a preset as the current one (name without extension; "qxp"
    // and ".qxp" both give ".qxp"); ignored while the list writes the engine
    // itself.
    void setCurrentPreset(const std::string& name, const std::string& extension,
                          std::optional<int64_t> presetID);
    // The first item with the current name and extension (and ID when one is
    // set), and its index; null and -1 when there is none. A MIDI program's
    // name ("0:5 Deep Pulse") stands for its file's name ("Deep Pulse").
    std::pair<PresetListItem*, int32_t> findCurrentItem();
    PresetListItem* findItemByFullPath(const boost::filesystem::path& path);
    // With relist, the selected folder is listed again first.
    PresetListItem* findItemByPresetID(int64_t presetID, bool relist);
    // Takes the snapshot that reverting goes back to.
    void storePresetState();
    // Loads a preset file with an undo step and makes it the current one; a
    // file the engine refuses leaves the current preset as it was.
    bool loadPresetFile(const boost::filesystem::path& path);
    // Loads a list item with an undo step and makes it the current one (as
    // loadPresetFile).
    bool loadPreset(PresetListItem& item);
    // The format dispatcher: reads the file by the list mode and extension
    // and hands the preset to the engine, holding the list's lock. True when
    // the engine received it.
    bool loadPreset(const boost::filesystem::path& path);

    // ------------------------------------------------------------- marks

    // Announce 1 sends message 126.
    void markItem(const PresetListItem* item, int32_t announce);
    void unmarkItem(const PresetListItem* item, int32_t announce);
    bool isItemMarked(const PresetListItem* item) const;
    void clearMarks() { markedPaths.clear(); }
    // Marks the items after the marks already made, in the order given; an
    // item marked before moves to its place in that order (as unmarking and
    // marking each in turn would). No announcement. One pass over the marks,
    // so that a range of thousands of presets is marked at once.
    void markItemsInOrder(const std::vector<const PresetListItem*>& inOrder);
    // How many marks name an item of the list (marks of files the list no
    // longer shows are not counted).
    size_t countMarksInItems() const;
    // Whether every item of the list is marked (true for no items).
    bool allItemsMarked() const;
    // The first item of each path, in the order of the paths (null for a
    // path no item has), as findItemByFullPath finds them, in one pass over
    // the items.
    std::vector<PresetListItem*>
    findItemsByFullPaths(const std::vector<boost::filesystem::path>& paths);

    // ----------------------------------------------- the engine's side
    // Each does nothing when its "PCore" parameter does not exist.

    // Without arguments, the current name and extension.
    void sendPresetNameToAudioMan(const std::string* name = nullptr,
                                  const std::string* extension = nullptr);
    // Without a folder, the selected folder.
    void sendPresetFolderToAudioMan(const PresetFolder* folder = nullptr);
    void sendCurrentFolderToAudioMan();
    // For the patch library: passes "PFold" (and "DFold" when asked) through
    // move, and writes back what it answers; an empty text or no answer
    // stays as it is.
    void
    moveEngineFolders(bool withCurrentFolder,
                      const std::function<std::optional<std::string>(const std::string&)>& move);
    // Follows "PFold" and "DFold" after the engine changed them.
    void syncFoldersFromAudioSide();
    // Thread: any; never blocks and never allocates. Hands a preset the
    // host loaded to the next GUI tick; the last one posted wins.
    void postPendingPreset(std::string_view name, std::string_view extension);

    // ------------------------------------------- switches and favourites

    AM_PresetBrowserPreferences& browserPreferences() { return *preferences; }
    bool preference(BrowserPreference which) { return (*preferences)[which].getValue(); }
    // False while a usable database has fewer than two tag groups.
    bool isTagInspectorShown();
    // Shows or hides the tag inspector (a saved preference); a change that
    // could not be saved is shown in a message box and changes nothing.
    void toggleTagInspector();
    // Only with a database in state 6: stores the mark of every item. An
    // item whose mark the database could not store keeps its old one, and
    // the refused are shown in one box. After one refusal the rest are
    // refused untried (this holds for every batch of tags and marks below):
    // each would wait for the write lock in vain.
    void setFavouriteMark(const std::vector<PresetListItem*>& items, int32_t mark);
    // Marks every preset file below the paths (breadth-first); the number
    // marked. Those the database could not mark are shown in one box.
    // After one refusal the rest are refused untried.
    int32_t setFavouriteMarkForFiles(const std::vector<boost::filesystem::path>& paths,
                                     int32_t mark);

    // ------------------------------------- tags and meta parameters
    // (ModulePresetListTagging.cpp). The notify levels of a tag change: 0
    // the database only, 1 also the file's metadata header, 2 also the meta
    // parameter of the tag's group and the tags-changed notice to every
    // list of the database.
    static constexpr int32_t kNotifyDatabase = 0;
    static constexpr int32_t kNotifyFile = 1;
    static constexpr int32_t kNotifyAll = 2;
    // The "PCore" text parameters that hold the current preset's metadata,
    // in the order they are emptied.
    static constexpr const char* kMetaAuthor = "MetaA";
    static constexpr const char* kMetaDescription = "MetaD";
    static constexpr const char* kMetaUsage = "MetaH";
    static constexpr const char* kMetaBank = "MetaB";
    static constexpr const char* kMetaCategories = "MetaCat";
    static constexpr const char* kMetaFeatures = "MetaF";
    static constexpr const char* kMetaCharacter = "MetaCha";

    // Only with a database in state 6 and a ".qxp" preset: clears what the
    // tag replaces (its pair partner, or its sub-group's own tag), then adds
    // it, in one transaction (or the caller's): a refused add leaves what it
    // would replace. A tag of no group is never set. From level 1 the file's header is
    // rewritten; a file that cannot take it leaves the preset's tags as they
    // were (writeTagEdit). False when it was not added; at level 2 a refusal
    // or a file not written is shown in a box.
    bool setPresetTag(int64_t presetID, int64_t tagID, int32_t notifyLevel);
    // The preset's tags as the database holds them (those of a tag group);
    // none when it cannot be read (logged).
    std::vector<int64_t> presetTagIDs(int64_t presetID);
    // Rewrites the header of a ".qxp" preset after its tags were changed in
    // the database. When the file cannot take it (a read-only folder, a full
    // disk), the database's tags of the preset go back to `before` (its
    // presetTagIDs before the change), so that no tag shows as set that the
    // file and the next scan do not keep; the answer is then false.
    bool writeTagEdit(int64_t presetID, const std::vector<int64_t>& before);
    static constexpr const char* kTagNotSavedHeadline = "Tag not saved";
    static constexpr const char* kTagNotSavedMessage =
        "The preset file could not be written, so its tags stay as they were. Its folder may be "
        "read-only.";
    // The box of a tag the database refused: its headline, and the reason
    // for the preset, the category maximum or the database that could not
    // store the tag (another program writing to the library longer than
    // the wait, or a failing database).
    static constexpr const char* kTagRefusedHeadline = "Tag could not be set.";
    static constexpr const char* kTagRefusedMaximum =
        "Preset exceeded maximum number of category tags.";
    static constexpr const char* kTagRefusedNotStored =
        "The preset library could not store it. Another program may be writing to the library; "
        "try again.";
    static constexpr const char* kTagNotDefined =
        "The tag is no longer in the library's tag definition.";
    // Why the database refused the tag on the preset: kTagRefusedMaximum
    // when the category limit refuses it, else kTagRefusedNotStored (also
    // when the preset's tags cannot be read to tell).
    const char* tagRefusalReason(int64_t presetID, int64_t tagID);
    // The refused presets of a drop: per reason, the presets' names.
    using DropRefusals = std::vector<std::pair<const char*, std::vector<std::string>>>;
    // The box text of a drop of presets of which some were refused: for one
    // preset the reason alone; for several "<done> <succeeded> of <dropped>
    // presets.", then a line per reason naming its presets (the first ten,
    // and how many more).
    static std::string dropRefusalText(const char* done, size_t dropped, size_t succeeded,
                                       const DropRefusals& refusals);
    static constexpr const char* kMarkRefusedHeadline = "Mark could not be set.";
    // The database's add with what the level asks for afterwards.
    bool addPresetTag(int64_t presetID, int64_t tagID, int32_t notifyLevel);
    // Tags every ".qxp" file of the paths the database knows; the number of
    // those found. A tag the tag model does not hold is refused with
    // kTagNotDefined in a box, the answer 0. Refusals are shown in one box:
    // for one preset its reason, for several how many were tagged and the
    // refused ones' names by reason; once the library could not store one,
    // the rest are refused untried. With cleared (a tag ID range,
    // low..high) each preset's tags in it are taken off first, in one
    // transaction with the add: a preset whose new tag is refused keeps the
    // tags it had.
    int32_t addTagToFiles(const std::vector<boost::filesystem::path>& paths, int64_t tagID,
                          std::optional<std::pair<int64_t, int64_t>> cleared = std::nullopt);
    // Removes the tags low..high from every such file; the number of those
    // found. Without rewrite only in the database; with it as
    // removePresetTags does, with the headline kTagsNotRemovedHeadline.
    int32_t removeTagRangeFromFiles(const std::vector<boost::filesystem::path>& paths, int64_t low,
                                    int64_t high, bool rewrite);
    // Takes the tags low..high off each preset (its file and ID) and
    // rewrites its file's header. A preset the database could not change
    // (another program writing to the library longer than the wait) keeps
    // its tags, and so does one whose file could not take the header
    // (writeTagEdit). Then the current preset's tag parameters, the
    // tags-changed notice, and a box per kind of failure under the headline
    // given, naming the presets as a drop's box does; after one refusal
    // the rest are refused untried. The number changed.
    int32_t
    removePresetTags(const std::vector<std::pair<boost::filesystem::path, int64_t>>& presets,
                     int64_t low, int64_t high, const char* headline);
    static constexpr const char* kTagNotRemovedHeadline = "Tag could not be removed.";
    static constexpr const char* kTagsNotRemovedHeadline = "Tags could not be removed.";
    static constexpr const char* kTagRemovalNotStored =
        "The preset library could not store the change. Another program may be writing to the "
        "library; try again.";
    // Each sets its meta parameter from the database's record of the
    // current preset; nothing without a usable database, a current preset
    // ID, the group or the parameter.
    void refreshCategoriesParameter();
    void refreshFeaturesParameter();
    void refreshCharacterParameter();
    void refreshBankParameter();
    // The refresh of the top-level group the tag belongs to.
    void updateMetaParameterForTag(int64_t tagID);
    // Applies a favourites file (only with a database in state 6); replace
    // first removes the target mark, or every favourite mark, from all
    // presets. An error of the file is shown in a box.
    void importFavouritesFile(const boost::filesystem::path& path, bool replace,
                              std::optional<uint32_t> fileMark, std::optional<uint32_t> targetMark);
    // How many of the dropped paths are presets of this list's tree: a
    // directory of one of its file folders, or a file the filter accepts in
    // one.
    uint32_t countLibraryPresets(const std::vector<boost::filesystem::path>& paths,
                                 const std::function<bool(const boost::filesystem::path&)>& filter);

    // ------------------------------------------ author and bank editing
    // (ModulePresetListMetaEdits.cpp). Field codes 1 author and 7 bank; any
    // other code, or a database not in state 6, does nothing.

    // Renames the value in every preset (a merge when presets carry the new
    // value already and the user chose "Merge") and rewrites the headers of
    // the files whose value changed. True when the value was replaced.
    bool mergeMetaData(int32_t field, const std::string& oldValue, const std::string& newValue);
    // Gives the value to every native preset the database knows at or below
    // the paths; asks first (unless skipQuestion) when the value exists.
    bool assignMetaData(int32_t field, const std::vector<boost::filesystem::path>& paths,
                        const std::string& value, bool skipQuestion);
    // Rewrites the header of a ".qxp" preset from its database record. True
    // when the file now holds it; false for a preset without such a file or
    // a file that could not be rewritten (logged).
    bool writeMetaDataToFile(int64_t presetID);
    void rewriteMetaDataOfItems(const std::vector<PresetListItem*>& items);
    void rewriteMetaDataOfFiles(const std::vector<boost::filesystem::path>& paths);
    // Rewrites, once each, the headers of the ".qxp" presets the folders and
    // every folder below them list (the "Presets" list with a database in
    // state 6 only).
    void consolidateLibrary(const std::vector<PresetFolder*>& folders);

    // ---------------------------------------------------- notifications

    void stateChanged(AM_Presets::Database& db, int32_t state, int32_t announce) override;
    void foldersChanged(AM_Presets::Database& db) override;
    void presetsChanged(AM_Presets::Database& db) override;
    void folderCacheRebuilt(AM_Presets::Database& db, bool rebuildDomain) override;
    // The favourite marks or tags changed.
    void tagsChanged(AM_Presets::Database& db) override;
    void metaDataChanged(AM_Presets::Database& db, int32_t field) override;
    void searchesChanged(AM_Presets::Database& db) override;
    // Every folder's count is to be computed again.
    void countsChanged(AM_Presets::Database& db) override;
    void databaseClosing(AM_Presets::Database& db) override;
    void contentInstalled(AM_Presets::Database& db) override;

    void created(const boost::filesystem::path& path, uint32_t kind) override;
    void removed(const boost::filesystem::path& path, uint32_t kind) override;
    void modified(const boost::filesystem::path& path, uint32_t kind) override;
    void renamed(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath,
                 uint32_t kind) override;
    void moved(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath,
               uint32_t kind) override;
    void reset() override;
    void inconclusive(bool everything) override;

    // Every list that shares the database rebuilds its domain folders.
    void broadcastFoldersChanged();
    // A folder or a preset file of the tree was moved or renamed on disk:
    // every list that shares the database keeps its current preset on it at
    // its new place, and for a folder its selection, current folder and the
    // marks below it too. The tree paths are those of the folder (for a
    // file: of its folder) before and after.
    void followMovedEntry(const boost::filesystem::path& oldPath, const std::string& oldTreePath,
                          const boost::filesystem::path& newPath, const std::string& newTreePath,
                          bool isFolder);
    // Message 70 (value 1 when the user caused it), and 63 with the current
    // name from the patch library.
    void notifyCurrentPresetChanged(bool byUser);
    // Makes the preset the current one again, as an undo or redo of its
    // load gives it back: marked where the list shows it, the views told.
    void restoreCurrentPreset(const std::string& name, const std::string& extension,
                              const std::string& folder, std::optional<int64_t> id);

    // The GUI tick: withdraws a save whose question outlived the sound it
    // was to save, tells the copies that did not get their source's mark
    // (tellMarksNotCopied), then applies a preset the host handed over
    // (postPendingPreset), once. Always true: the list stays registered.
    bool onTimer() override;
    // One box naming the copies copyFavouriteMark could not mark since the
    // last call; nothing when there are none.
    void tellMarksNotCopied();

    // ----------------------------------------------------------- saving

    // Checks and trims the name, then saves by the list mode; true when the
    // file was written. A save that waits for the "Preset exists" answer in
    // the editor answers false now and goes on once it is given.
    bool savePreset(const std::string& name, bool overwriteWithoutAsking, bool keepCurrent,
                    PresetFolder* targetFolder);
    // Whether a save waits for the "Preset exists" answer.
    bool isAskingPresetExists() const { return waitingSave != nullptr; }
    // Runs the step once a save that waits for the answer has finished
    // (whatever the answer), else at once.
    void afterSave(std::function<void()> step);
    // Saves the current preset under its own name without the dialog, into
    // the folder of its own file (the user folder instead, when saves go
    // there and the file lies outside it), whatever folder the browser
    // shows. Only the current preset's own file is replaced without asking:
    // a file of another preset at the target, or one the database cannot
    // place, is replaced only after the "Preset exists" question.
    bool saveCurrentPreset();
    // Saves the current preset as saveCurrentPreset does (only with `save`
    // set) and then, once the save has finished, steps to the next preset
    // (direction above 0) or the previous one (below 0); 0 takes no step.
    // The step goes on from the preset the save was asked for, in the list
    // the musician is going through: a save that wrote a copy into another
    // folder (the user folder, when saves go there) made the copy current,
    // and stepping from the copy would leave that list.
    void saveCurrentPresetAndStep(bool save, int32_t direction);
    // The file folder to save into, or null.
    PresetFileFolder* getSaveFolder();
    // What a save writes: the extension as written, the format used and the
    // target path (empty when none was found).
    struct PresetFileName
    {
        std::string extension;
        uint32_t format = 1;
        boost::filesystem::path path;
    };
    PresetFileName makePresetFileName(const std::string& name, const PresetFileFolder& folder,
                                      int32_t formatCode);
    // The longest name, counted as maxNameLength counts it (with the
    // terminator), that a save in the current format may be given
    // (nameLengthWithExtension of the format's extension).
    uint64_t saveNameLength();
    // The longest name (as maxNameLength counts it) a preset of a patch
    // list with that extension may take: the list publishes the name with
    // its extension through the preset file parameter, which is
    // maxNameLength long. Module lists and lists without a maximum give
    // maxNameLength.
    uint64_t nameLengthWithExtension(const std::string& extension) const;
    // The path of the file in the product's NKS preset folder, when that
    // folder exists and its owner may read and write it.
    std::optional<boost::filesystem::path> getNksPresetFolder(const std::string& fileName);
    // True when the path exists; otherwise (unless it is a dangling link)
    // asks for a refresh and, when told to, queues the "Files/Folder Changed
    // Error" box.
    bool reportMissingFile(const boost::filesystem::path& path, bool showMessage);
    // Queues the "Preset not loaded" box that names a preset file refused
    // whole and why ("it has no end (cut short?)"); the sound is unchanged.
    void reportRefusedFile(const boost::filesystem::path& path, const std::string& why);
    // Empties the seven metadata parameters of "PCore", only when all seven
    // exist.
    void clearMetaParameters();

    // ------------------------------------------------------ file operations
    // Disk first, then the database (only when ready), then the tree with the
    // selection, the current preset and the marks, then the notices. What the
    // user must see is queued as a box; nothing waits for it.

    // True when the file was renamed or a box tells why not after the
    // attempt; false when the name was refused, the file is gone or the name
    // did not change. A marked preset stays marked under its new name.
    bool renamePreset(const PresetListItem& item, const std::string& newName);
    // False when the name was refused, the directory is gone or the name did
    // not change; true otherwise (a box tells of a failure).
    virtual bool renameFolder(PresetFileFolder& folder, const std::string& newName);
    // The new folder, selected; null when the name was refused, the folder
    // exists or could not be made (a box tells), or the tree does not show it.
    PresetFileFolder* createFolder(PresetFileFolder& parent, const std::string& name);
    // Moves the directory to the trash (unless alreadyGone) and takes the
    // folder out of the database and the tree; true when it was removed. A
    // selected folder gives way to the previous folder, else the next one;
    // without either nothing is deleted. A failed move to the trash changes
    // nothing else.
    virtual bool deleteFolder(PresetFileFolder& folder, bool alreadyGone);
    // Moves what is at the path to the trash before a copy replaces it, and
    // takes it out of the database and the tree. True when nothing is left at
    // the path; false when the database is not ready, the selected folder has
    // no neighbour or the trash refused it (then nothing changed).
    bool removeConflictingTarget(const boost::filesystem::path& path);
    // Takes the rows of what was just removed from the path (moved to the
    // trash) out of a ready database: those of the presets at or below the
    // file folder of that directory (isFolder), else the preset's own. The
    // tree and the lists are not told; the caller refreshes them.
    void forgetRowsAt(const boost::filesystem::path& path, bool isFolder);
    // Forgets entries whose files were moved away: mode 1 folders, any other
    // mode preset files. True when something was handled.
    bool removeMissingFiles(const std::vector<boost::filesystem::path>& paths, int32_t mode);
    // After rows left the database: this list and every other one sharing
    // it (the other instances' lists) forget the number of a current preset
    // whose row is gone, and of the preset a restore goes back to, since the
    // database gives that number to the next preset added.
    void forgetDeletedCurrentPresets();
    // Copies each preset under its next free generation (into "User" when
    // the preference asks it), loads the first copy and marks the others.
    void duplicatePresets(const std::vector<const PresetListItem*>& chosen);

    // ---------------------------------------------- the copy and import engine
    // Both ask one question for every item whose target exists ("Replace",
    // "Keep Both", "Cancel"); true when at least one item was moved or
    // copied. Moved presets keep their database rows; copies are scanned in
    // and take over their source's favourite or junk mark.
    // Both fill resulting (when given) with the final path of every dropped
    // item.
    bool moveItemsTo(const std::vector<boost::filesystem::path>& sources, PresetFileFolder& target,
                     std::vector<boost::filesystem::path>* resulting = nullptr);
    bool copyItemsTo(const std::vector<boost::filesystem::path>& sources, PresetFileFolder& target,
                     std::vector<boost::filesystem::path>* resulting = nullptr);
    // Files a drop wrote into a folder itself: known ones are read again,
    // new preset files scanned in with the mark of their source (sources[i],
    // when known).
    void registerReceivedFiles(const std::vector<boost::filesystem::path>& paths,
                               const std::vector<std::optional<boost::filesystem::path>>& sources);
    // Scans in the preset files at or below the paths, files the drop has
    // just written (an unpacked archive): a row of the very name of one of
    // them is of a preset deleted outside and goes first, with its marks (a
    // name in another case is another preset's). False without a ready
    // database.
    bool addFilesInPlace(const std::vector<boost::filesystem::path>& paths);
    // Gives the preset `to` the favourite or junk mark of `from`, when it has
    // one. False when the library could not store it (another program
    // writing to it longer than the wait): the copy is named in one box at
    // the next tick with every other copy refused its mark until then, so
    // that a copy of many presets brings one box.
    bool copyFavouriteMark(int64_t from, int64_t to);
    static constexpr const char* kMarkNotCopied =
        "The preset library could not store the mark of the copy. Another program may be "
        "writing to the library; mark the copy again.";

    // ------------------------------------------------------ batch conversion
    // Loads each chosen preset and saves it again in the current preset
    // format (NKS into the NKS preset folder), asking once about targets that
    // exist; the engine, the current preset and folder are restored after.
    void convertPresets(const std::vector<const PresetListItem*>& chosen);

    // ------------------------------------------------------------ navigation
    // Loads the next preset, into the following folders and round to the
    // start of "Local". The loaded item's index, or -1 when nothing was
    // loaded or the walk wrapped round.
    int32_t selectNextPreset();
    // The mirror image: the previous preset, into the earlier folders and
    // round to the end.
    int32_t selectPreviousPreset();
    // The first item of the first file folder with presets from "Local" on
    // (selecting the folders on the way); null when there is none.
    PresetListItem* findFirstPresetFromLocal();
    // The last item of the last folder with presets, walking back from the
    // end of the tree (of its file folders only, when asked).
    PresetListItem* findLastPresetItem(bool fileFoldersOnly);
    // The item whose name, extension and folder on disk match the path.
    PresetListItem* findItemByPath(const boost::filesystem::path& path);
    // The item whose name and extension match, with its position; (null, -1)
    // when there is none.
    std::pair<PresetListItem*, int32_t> findItemIndexByPath(const boost::filesystem::path& path);

    // ----------------------------------------------------------- folder rows
    // One row the folder tree draws: its depth and its folder.
    using FolderRow = std::pair<int32_t, PresetFolder*>;
    // The current folder's subtree (depths relative to it) followed, below
    // the root, by the other top-level folders that are not file folders.
    // "Junk" is left out unless "ShowJunk" is on.
    std::vector<FolderRow> collectFolderRows(bool descendIntoCollapsed);
    // The timer's step: rebuilds the rows when asked and recounts the stale
    // on-screen folders for about 10 ms. True when one was recounted.
    bool updateFolderRowsCache(bool enabled);
    const std::vector<FolderRow>& getFolderRows() const { return folderRows; }
    // The clock the recount budget is measured with (tests replace it).
    void setFolderRowsClock(std::function<std::chrono::steady_clock::time_point()> clock);

    // ----------------------------------------------------------- rescans
    // Rebuilds the domain folders and logs how long it took.
    void updateFolderList();
    // The folder list again and, with a database, a new scan.
    void rescanLibrary();
    // Follows what another instance changed in the shared database; the
    // instance that holds (or takes) its lock file restarts an interrupted
    // scan instead.
    void checkExternalDatabaseChanges();
    // The name a save proposes: the name itself, or its next free generation
    // when "Generational Save" is on and the name is taken.
    std::string makeSavePath(const std::string& proposedName);
    // The name the current preset is saved under: its own, but for a MIDI
    // program ("0:5 Deep Pulse", a name no file may have) the name of the
    // preset file it was made from.
    std::string saveNameOfCurrent();
    // Gives the engine the sound of the stored snapshot back, with its name,
    // folder and marks.
    void restorePresetState();

    // ------------------------------------------ the preset browser's needs
    // The preset name of the stored snapshot; none while no snapshot is held.
    std::optional<std::string> presetSnapshotName() const
    {
        return snapshot ? std::optional<std::string>(snapshot->name) : std::nullopt;
    }
    // Forgets the stored snapshot (the browser was hidden); a later restore
    // does nothing until a new one is stored.
    void discardPresetState() { snapshot.reset(); }
    // Sets both tagger-visible switches: while the tagger shows, saving
    // neither makes a new generation nor moves into the "User" folder.
    void setTaggerVisible(bool shown)
    {
        suppressGenerationalSave = shown;
        suppressUserFolderSave = shown;
    }
    // Tells the views the database's published update state again (one of
    // the messages 120 to 122); nothing without a database.
    void reportDatabaseState();

    // The presets-changed and folders-changed notices to every list of the
    // database, or to this list alone without one.
    void announcePresetsChanged();
    void announceFoldersChanged();

    // ------------------------------------------------------ collaborators

    AM_PresetLibraryViewMan& getViewMan() const { return viewMan; }
    AM_PresetLibraryEngine& engine() const { return viewMan.engine(); }
    const std::shared_ptr<AM_Presets::Database>& getDatabase() const { return database; }
    void setDatabase(std::shared_ptr<AM_Presets::Database> db) { database = std::move(db); }
    // A database is set and its state is 6, 3 or 2.
    bool hasUsableDatabase() const;
    // A database is set and its state is 6.
    bool hasReadyDatabase() const;
    void setFilesystemObserver(std::shared_ptr<AM_FilesystemObserver> observer);
    const PresetListItems& getItems() const { return items; }
    PresetListItems& getItems() { return items; }
    // The recursive lock that loading and stepping hold for their whole run.
    AM_STD::RecursiveMutex& presetMutex() { return mutex; }
    bool isSaving() const { return saving; }
    bool isRefreshPending() const { return refreshPending; }
    void setRefreshPending(bool on) { refreshPending = on; }

    // ------------------------------------------------------------ fields

    const std::string moduleName;
    const std::string moduleShortName;
    const std::string moduleTypeName;
    const std::string moduleTypeShortName;
    const std::string productName;
    const uint32_t listMode;
    bool databaseBusy = true;
    std::optional<uint32_t> tuneParameterID;
    std::optional<uint32_t> nameParameterID;
    std::string selectedFolderPath;
    std::string currentFolderPath;
    std::string currentName = kNoPresetName;
    std::string currentExtension = kHostExtension;
    std::string currentPresetFolder;
    uint64_t maxNameLength = 0;
    std::optional<int64_t> currentPresetID;
    std::vector<boost::filesystem::path> markedPaths;
    int32_t audioSyncDepth = 0;
    bool suppressGenerationalSave = false;
    bool suppressUserFolderSave = false;
    uint32_t folderRowsState = 1;

    // Thread: any. A preset handed over by the host waits for the next tick.
    bool pendingPresetChange() const { return pendingPreset.isPending(); }
    // The timer task that ticks the database in the view manager; the list
    // takes it out of the view manager's tasks when it goes.
    void setDatabaseTimer(AM_TimerClient* timer) { databaseTimer = timer; }

private:
    // What reverting to the stored preset state goes back to.
    struct PresetStateSnapshot
    {
        std::string name;
        std::string extension;
        std::string folderPath;
        std::optional<int64_t> presetID;
        std::string state;
    };

    // The list's own tree path of the folder; empty for null.
    static std::string treePathOf(const PresetFolder* folder);
    // A current folder path that names no folder moves up to the nearest
    // file folder that is there (the root at last), also in "DFold".
    void keepCurrentFolderInTree();
    // The paths that are ".qxp" presets (no "._" names) the database knows,
    // with their IDs, in the paths' order.
    std::vector<std::pair<boost::filesystem::path, int64_t>>
    knownNativePresets(const std::vector<boost::filesystem::path>& paths);
    // The folder at the tree path (file folders only when asked), or null.
    PresetFolder* folderAtPath(const std::string& treePath, bool fileFoldersOnly) const;
    std::string readCoreText(const char* parameter);
    // When the current name is a MIDI program's, makes the preset file the
    // program was made from (the database knows it) the current preset's
    // entry: its ID, extension and folder. False for other names.
    bool takeProgramFile(AM_Presets::Database::Impl& impl);
    void writeCoreText(const char* parameter, const std::string& text);
    void sendMessage(uint32_t message, int32_t value, const void* pointer);
    void sendModuleMessage(uint32_t message, int32_t value = 0);
    void visitAll(const std::function<void(PresetFolder&)>& function);
    void onDatabaseReady(bool announce);
    // The answers to the notifications, also without a database.
    void handleFoldersChanged();
    void handlePresetsChanged();
    void handleFolderCacheRebuilt(bool rebuildDomain);
    void onShowJunkChanged(bool showJunk);
    void markAfterSelection(PresetFolder& folder);
    // After a folder on disk was listed: the current preset, when it lies
    // there, takes the number the listing gives its file.
    void renumberCurrentPreset(const PresetFolder& folder);
    // The current preset as a load finds it, to go back to when the load is
    // refused.
    struct CurrentPreset
    {
        std::string name;
        std::string extension;
        std::string folder;
        std::optional<int64_t> id;
    };
    CurrentPreset currentPreset() const
    {
        return {currentName, currentExtension, currentPresetFolder, currentPresetID};
    }
    void takeCurrentPreset(const CurrentPreset& preset);
    // The step of saveCurrentPresetAndStep, from the preset before the save.
    void stepAfterSave(const CurrentPreset& origin, bool forward);
    // The user folder in place of the chosen one when saves go there and the
    // chosen one lies outside it; else the chosen one.
    PresetFileFolder* intoUserFolder(PresetFileFolder* chosen);
    // The engine's texts of the library's file and folder, to write back
    // when a load or a save that changed them did not go through.
    struct PublishedPreset
    {
        std::string file;
        std::string folder;
    };
    PublishedPreset publishedPreset();
    void republish(const PublishedPreset& published);
    // The common tail of both loads: the dispatcher, the marks, the engine's
    // name and folder, the messages; a refused load gives the current preset
    // back to before.
    bool applyLoadedPreset(const boost::filesystem::path& path, PresetListItem* item,
                           const CurrentPreset& before);

    // The readers of loadPreset; each true when the engine got the preset.
    bool loadPatchByExtension(const boost::filesystem::path& path);
    bool loadNativePreset(const boost::filesystem::path& path);
    bool loadFxpPreset(const boost::filesystem::path& path);
    bool loadVst3Preset(const boost::filesystem::path& path);
    bool loadNksPreset(const boost::filesystem::path& path);
    bool loadTfxPreset(const boost::filesystem::path& path);
    bool loadModulePreset(const boost::filesystem::path& path);
    bool loadTuningFile(const boost::filesystem::path& path);
    // Hands the preset bytes of the file to the engine; a refusal is shown
    // in the "Preset not loaded" box, with headerReason in place of the
    // engine's reason when the container's header already tells why.
    bool handToEngine(const boost::filesystem::path& path, const char* bytes, size_t size,
                      const std::string& headerReason = {});
    // The container checks of the mapped bytes of a VST3 and a ".tfx" file.
    bool handVst3PresetToEngine(const boost::filesystem::path& path, const char* bytes,
                                size_t size);
    bool handTfxPresetToEngine(const boost::filesystem::path& path, const char* bytes, size_t size);

    // The save steps. Which file at the target a save replaces without the
    // "Preset exists" question: none, any, or the current preset's own.
    enum class Replace
    {
        Ask,
        Always,
        OwnFile,
    };
    bool saveNamed(const std::string& name, Replace replace, bool keepCurrent,
                   PresetFolder* targetFolder);
    // The name under which saveNamed writes the file of name into the target
    // folder (null: the save folder): the name as it stands when it names a
    // preset file there (namesPresetInSaveFolder), else the name without
    // surrounding blanks; none when no new file may have that name, which
    // saveNamed refuses with a box.
    std::optional<std::string> fileNameForSave(const std::string& name, PresetFolder* targetFolder);
    // Whether a patch save of that name would go over a preset file already
    // in its target folder: such a name is the file's own and is taken as
    // it stands, even one that no new name may have (a trailing dot or
    // blank, bytes of another code page), so that a preset from another
    // machine saves over itself rather than being refused or written beside
    // itself under a trimmed name. Never for a name that could leave the
    // folder.
    bool namesPresetInSaveFolder(const std::string& name, PresetFolder* targetFolder);
    bool savePatch(const std::string& name, Replace replace, bool keepCurrent,
                   PresetFolder* targetFolder);
    // Whether the database knows the file as the current preset's (false
    // when it cannot tell).
    bool isCurrentPresetsFile(const boost::filesystem::path& path);
    bool saveModulePreset(const std::string& name);
    // The extension and format a save in the format code writes, without a
    // path.
    PresetFileName presetFileFormat(int32_t formatCode);
    bool writeNksPreset(const std::string& name, const boost::filesystem::path& path);
    bool writePatchFile(uint32_t format, const boost::filesystem::path& path,
                        const std::string& name);
    // Asks about an existing file; false on "Cancel", and when the question
    // is left open in the editor (the save then waits). Sets probe when the
    // write must still be probed, and backup to the name the old file was
    // given after "Backup + Save" (else empty).
    bool resolveExistingFile(const boost::filesystem::path& path, bool overwriteWithoutAsking,
                             const char* what, bool& probe, boost::filesystem::path& backup);
    // After a failed write: the backup made for it takes the file's name
    // again, so that the preset stays where the library lists it.
    static void restoreBackup(const boost::filesystem::path& backup,
                              const boost::filesystem::path& path);
    // A save as saveNamed was asked for it; the folder by its tree path.
    struct SaveRequest
    {
        std::string name;
        Replace replace = Replace::Ask;
        bool keepCurrent = false;
        std::optional<std::string> targetFolder;
    };
    // A save that waits for the "Preset exists" answer: the request, the
    // file asked about, the steps to run once it has finished, and the
    // engine's count of loaded states when it asked.
    struct WaitingSave
    {
        SaveRequest request;
        boost::filesystem::path asked;
        std::vector<std::function<void()>> then;
        uint32_t stateLoads = 0;
    };
    // Withdraws the waiting save, its question and its steps when the engine
    // has loaded a state since it asked (a host's, while the editor waited):
    // the answer would write that sound under the name. True when it did.
    bool withdrawReplacedSave();
    // Goes on with the waiting save: its answer holds for the file it was
    // asked about, should the save land on that file again.
    void resumeSave(const WaitingSave& answered, int32_t answer);
    bool probeTargetFolder(const boost::filesystem::path& path);
    // The database entry of a written patch, the relisting and the folders'
    // notice.
    void enterSavedPatch(PresetFileFolder& folder, const boost::filesystem::path& path,
                         const std::string& name, const PresetFileName& fileName,
                         std::optional<int64_t> existingID, bool keepCurrent);

    AM_PresetLibraryViewMan& viewMan;
    // The copies copyFavouriteMark could not mark since the last tick, and
    // how many it was asked to mark then; told in one box at the next.
    std::vector<std::string> marksNotCopied;
    size_t marksToCopy = 0;
    // Set by setPresetTag when the tag was refused because its file could
    // not be written.
    bool tagNotWritten = false;
    // The add of addTagToFiles with cleared: takes the preset's tags in
    // low..high off and adds the tag in one transaction (rolled back when
    // the add is refused, or when the transaction cannot begin because
    // another program writes to the library), then rewrites the file's
    // header. False when the preset's tags stay as they were; tagNotWritten
    // tells a file that could not take the header.
    bool replacePresetTags(int64_t presetID, int64_t tagID, int64_t low, int64_t high);
    std::unique_ptr<PresetRootFolder> root;
    std::shared_ptr<AM_Presets::Database> database;
    std::shared_ptr<AM_FilesystemObserver> fileObserver;
    AM_TimerClient* databaseTimer = nullptr;
    bool presetStateStored = false;
    std::unique_ptr<PresetStateSnapshot> snapshot;
    PresetListItems items;
    AM_STD::RecursiveMutex mutex;
    bool refreshPending = false;
    bool saving = false;
    // The save under way, and the one that waits for its answer (the
    // editor's question holds it weakly, so that a list gone first is
    // not reached).
    SaveRequest activeSave;
    std::shared_ptr<WaitingSave> waitingSave;
    // The answer a resumed save takes for that file instead of asking.
    std::optional<std::pair<boost::filesystem::path, int32_t>> givenAnswer;
    std::unique_ptr<AM_PresetBrowserPreferences> preferences;
    bool selecting = false;
    bool applyingHostPreset = false;
    bool presetsChangedPending = false;
    bool foldersChangedPending = false;
    bool directoriesChangedPending = false;
    AM_PendingPreset pendingPreset;
    std::vector<FolderRow> folderRows;
    std::function<std::chrono::steady_clock::time_point()> folderRowsClock;

    // The file operations' steps.
    // lengthLimit counts as maxNameLength does (with the terminator); 0
    // checks no length. A preset file's name (presetFile) must also be one
    // the library lists (isNewPresetFileName).
    bool checkNewPresetName(const std::string& typed, const std::string& name, const char* headline,
                            uint64_t lengthLimit, bool presetFile);
    // The folder to select instead of the one that goes (the previous one,
    // else the next one outside it); null when there is none.
    PresetFolder* neighbourOutside(PresetFolder& going);
    // Whether the selected folder is the folder or lies below it.
    bool selectionInside(const PresetFolder& folder) const;
    // Rewrites the paths that begin with the old tree path after a rename.
    void moveTreePaths(const std::string& oldTreePath, const std::string& newTreePath);
    // This list and every other list of the process that shows the same
    // files, this one first: the lists registered with its database (the
    // editors of other instances) and the lists of the product's other
    // modules of the same type, whose module presets lie in the same folders
    // (ENV1 and ENV2). A rename or move on disk is followed by all of them.
    std::vector<ModulePresetList*> listsSharingFiles();
    // The other lists sharing these files that have no database list their
    // folders again: no notice tells them of a file written, renamed or
    // removed through this list.
    void relistOtherFileLists();
    // Every list of the process, as made and destroyed on the user-interface
    // thread.
    static std::vector<ModulePresetList*>& everyList();
    // The preset of the entry was renamed to name: the current preset, when
    // it is that preset, takes the new name (the "Presets" list tells its
    // audio side). True when it did.
    bool takeRenamedCurrentPreset(const AM_Presets::PresetEntry& entry, const std::string& name);
    void refreshAfterExternalChange();
    // Looks the IDs of the current preset and of the stored snapshot up
    // again by their files (a full scan numbers the rows anew); an ID whose
    // file is not found under its name stays as it was.
    void findPresetIDsAgain();
    // The database's ID of the current preset's file, or none.
    std::optional<int64_t> lookUpCurrentPreset();
    // The database's ID of the file of that name and extension in the
    // database folder, by the database's rule for a file's entry: one named
    // in another case only when no file of that spelling lies beside it.
    // Needs the database.
    std::optional<int64_t> presetIDInFolder(const std::string& name, const std::string& extension,
                                            const std::string& dbFolder) const;
    // Selects the folder and tells whether it is now the selected one.
    bool selectForWalk(PresetFolder* folder);
    // The current item and its index, with the list made to show it: the
    // current preset's folder is listed unless the list holds the preset,
    // and the selected folder again when the item came from another one.
    std::pair<PresetListItem*, int32_t> listCurrentItem(PresetFolder& presetFolder);
    // Where a current preset that its folder's list no longer shows (marked
    // as junk, moved away) had its place: the index of the first item whose
    // name sorts after its name. None unless that folder is the one listed.
    std::optional<size_t> placeOfUnlistedCurrent(const PresetFolder& presetFolder);
    // Loads the item, or nothing for null; its index in the list, or -1.
    int32_t loadListed(PresetListItem* item);
};

// The clipboard type of the list's preset files: mode 0 gives 3, 2 gives 5,
// 4 gives 6. Lists of other modes have none, so no preset drop is offered
// to them.
std::optional<AM_Clipboard::Type> toClipboardType(const ModulePresetList& list);
