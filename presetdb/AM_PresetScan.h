// The records of the preset scan: one entry per preset file found, the
// metadata delegate that fills it while the block reader walks the file, the
// folder entries the walk records, and the clock the scan measures and waits
// with.
//
// Thread: the scan thread (and the caller's thread for single files).
#pragma once

#include "presetdb/AM_Sqlite.h"
#include "presets/AM_MetadataReader.h"
#include "presets/AM_TagModel.h"

#include <boost/filesystem/path.hpp>

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace AM_Presets
{

// One preset file found by the scan.
struct ScanEntry
{
    uint32_t format = 0; // 0 marks an entry to skip
    boost::filesystem::path path;
    std::string folder; // the database folder path of the file's folder
    int64_t last = 0;   // last write time, seconds since 1970
    std::string author;
    std::string description;
    std::string usage;
    std::string bank;
    std::vector<int64_t> tags; // definition tags in the order found, no duplicates
};

// One folder of the tree below the root folders: its file-system path, its
// database folder path, its path with links resolved (only a walk fills it)
// and its sub-folders in walk order. A new entry, like the root entry of a
// tree, has "\" for all three paths.
struct FolderCacheEntry
{
    boost::filesystem::path path = "\\";
    std::string dbPath = "\\";
    boost::filesystem::path canonicalPath = "\\";
    std::vector<std::unique_ptr<FolderCacheEntry>> children;
};

// Where a preset file goes: its database folder and format code.
struct PresetFilePlace
{
    std::string dbFolder;
    uint32_t format = 0;
};

// The place of a file below a root (its database root path and file-system
// folder); none, with a log line where the scan reports one, for a missing
// or empty file, "default.qxp" and a file without an indexed format. A file
// outside the root folder throws std::out_of_range.
std::optional<PresetFilePlace> presetFilePlace(const boost::filesystem::path& file,
                                               const std::string& dbRootPath,
                                               const boost::filesystem::path& fileSystemRoot);

// Seconds for the scan's statistics and its slow-scan wait; tests replace it.
class ScanClock
{
public:
    virtual ~ScanClock() = default;
    // Monotonic seconds.
    virtual double nowSeconds() = 0;
    // Waits the seconds, or less when stop() turns true; signal is notified
    // under mutex whenever stop() may have changed.
    virtual void waitSeconds(double seconds, std::condition_variable_any& signal,
                             AM_STD::Mutex& mutex, const std::function<bool()>& stop) = 0;
};

// The steady clock and a real wait.
std::shared_ptr<ScanClock> steadyScanClock();

// Counts per-file times of one scan: count, minimum, maximum, total.
struct ScanTimes
{
    int64_t count = 0;
    double min = -1.0; // -1: no data yet
    double max = 0.0;
    double total = 0.0;

    void add(double seconds);
};

// Fills one scan entry from a preset's metadata block: the four texts, and
// the tags the tags database defines (unknown ones are counted as dropped).
class PresetParseDelegate : public AM_Parser::Delegate
{
public:
    // Dropped tag texts of the running pass and how often each was met.
    using DropCounts = std::function<void(const std::string& text)>;

    PresetParseDelegate(const AM_Sqlite::Connection& connection, const AM_Tags::Description& model,
                        ScanEntry& entry, DropCounts dropped);

    // A favourites count cannot come from a preset: throws.
    void number(int32_t) override;
    void key(std::string_view name) override;
    void group(std::string_view key, std::string_view list,
               std::optional<std::string_view> alt) override;
    void value(std::string_view key, std::string_view list, std::string_view text,
               std::optional<std::string_view> alt, int32_t codePage) override;
    void end() override {}
    bool oneValuePerGroup() override { return false; }
    bool requiresOpener() override { return true; }
    void hidden(int32_t) override {}

private:
    enum Kind
    {
        kNone = 0,
        kAuthor = 1,
        kUsage = 2,
        kDescription = 3,
        kBank = 4,
        kTags = 5,
    };
    void addTagValue(std::string_view key, std::string_view list, const std::string& text);
    void addTag(int64_t tagID, const std::string& fullText);

    const AM_Sqlite::Connection& connection;
    const AM_Tags::Description& model;
    std::optional<int64_t> category;
    bool categoryFound = false;
    std::optional<int64_t> list;
    bool listSet = false;
    Kind kind = kNone;
    ScanEntry& entry;
    DropCounts dropped;
};

} // namespace AM_Presets
