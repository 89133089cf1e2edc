// The copy and import engine behind dropping and pasting presets and
// folders onto a file folder: one planned item per dropped path, the items
// whose target exists, one answer for all of them, then moving or copying
// files and whole folder trees with the preset database brought along.
//
// A transfer lives for one call of ModulePresetList::moveItemsTo or
// copyItemsTo. Thread: user interface.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ModulePresetList;

namespace AM_Presets
{
class Database;
}

// The texts and style of the questions the library asks about targets that
// exist already (the copy engine's and the batch conversion's).
namespace AM_ExistingTargets
{
inline constexpr const char* kReplace = "Replace";
inline constexpr const char* kKeepBoth = "Keep Both";
inline constexpr const char* kSkip = "Skip";
inline constexpr const char* kCancel = "Cancel";
inline constexpr const char* kQuestion = "What to do?";
// The box without an icon.
inline constexpr int kPlainStyle = 2;
} // namespace AM_ExistingTargets

struct PresetTransferItem
{
    // What lies at the target when the transfer is planned.
    static constexpr int32_t kNew = 0;
    static constexpr int32_t kExists = 1;
    static constexpr int32_t kSamePlace = 2;

    boost::filesystem::path sourcePath;
    boost::filesystem::path targetPath;
    // Where the item ends up: the target, or a free name beside it.
    boost::filesystem::path resultPath;
    int32_t state = kNew;
    int32_t isFolder = 0;
    bool makeUnique = false;
    // Found by walking a copied folder (not one of the dropped paths).
    bool insideFolder = false;
    // A file's database ID, when the database knows it.
    std::optional<int64_t> presetID;
    // A folder the database's folder cache holds.
    bool cachedFolder = false;
    // Replacing the existing target failed: the item is left out.
    bool skipped = false;
    // An earlier item of the same transfer goes to the same target (two
    // presets of one name from different folders): this one always takes
    // a free name beside it, never replaces it.
    bool sharesTarget = false;

    // The result becomes the next free name beside the target; a file's name
    // leaves room for its extension in the list's published preset name, and
    // every name stays within the longest the file system takes.
    void makeUniqueTarget(const ModulePresetList& list);
};

class PresetTransfer
{
public:
    // The user's one answer for every conflicting item: nothing was asked,
    // "Replace", "Keep Both", "Skip" (recognised, never offered).
    static constexpr int32_t kNoConflict = 0;
    static constexpr int32_t kReplace = 2;
    static constexpr int32_t kKeepBoth = 3;
    static constexpr int32_t kSkip = 4;

    explicit PresetTransfer(ModulePresetList& list);

    // One item per source path, in order, aimed at the target directory.
    void collect(const std::vector<boost::filesystem::path>& sources,
                 const boost::filesystem::path& targetDirectory);
    // Sets the make-unique flags the answer asks for; "Replace" moves the
    // existing targets to the trash, and an item whose target could not be
    // removed is skipped.
    void applyAnswer(int32_t answer);
    // The items whose target exists, in order.
    std::vector<PresetTransferItem*> conflicts();
    // True when something was moved or copied.
    bool moveItems(int32_t answer);
    bool copyItems(int32_t answer);

    const std::vector<PresetTransferItem>& getItems() const { return items; }
    // A box that tells how many of the files or items the last move or copy
    // could not write into the directory; nothing when all went.
    void tellFailures(const boost::filesystem::path& directory, bool moving) const;
    // A box that counts by reason what the last copy left out of the folders
    // it copied (named pipes, sockets, devices, links it does not follow);
    // nothing when it left nothing out.
    void tellLeftOut() const;

private:
    // Whether a move leaves the item out under the answer.
    static bool leftOut(const PresetTransferItem& item, int32_t answer);
    // One move with its database rows; the second pass renames the row too.
    void moveOne(PresetTransferItem& item, bool secondPass);
    // Lists a folder's files and directories (links to folders are not
    // followed) before anything is made; what it leaves out goes to
    // leftOutReasons.
    void collectFolderFiles(const boost::filesystem::path& source,
                            const boost::filesystem::path& destination, bool withIDs);
    // The copy as whole trees (without a ready database), and as one flat
    // pass over every file scanned in (with one); true when something was
    // copied.
    bool copyWithoutDatabase(int32_t answer);
    bool copyWithDatabase(int32_t answer);

    ModulePresetList& list;
    std::shared_ptr<AM_Presets::Database> database; // set while it is ready
    std::vector<PresetTransferItem> items;
    // The copy with a database: directories to make, parents first, and the
    // files found inside copied folders.
    std::vector<boost::filesystem::path> directoriesToMake;
    std::vector<PresetTransferItem> folderFiles;
    bool movedFile = false;
    std::optional<boost::filesystem::path> lastMovedFolder;
    // What was moved out of a folder of the tree: its old path, the tree
    // path of that folder (for a file: of its folder) and its new path.
    struct Moved
    {
        boost::filesystem::path from;
        std::string fromTreePath;
        boost::filesystem::path to;
        bool isFolder;
    };
    std::vector<Moved> movedInTree;
    // What the move or copy tried and what of it failed: dropped items, or
    // single files for the copy with a database.
    size_t tried = 0;
    size_t failed = 0;
    bool countsFiles = false;
    // The reason for each entry of a copied folder that was not copied.
    std::vector<std::string> leftOutReasons;
};
