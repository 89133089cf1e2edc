// The MIDI assignment file: its path, reading, writing and the parser of its
// text, with the process-wide file lock and change counter.
#include "AM_Files/AM_FileView.h"
#include "AM_Files/AM_FindDirectory.h"
#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "ObjectLibrary/MidiAssignMap.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace fs = boost::filesystem;

namespace
{

// An assignment file holds at most 1,024 lines of 127 characters and a few
// comments; a far larger file is not one and is not read into memory.
constexpr uintmax_t kMaxFileBytes = uintmax_t{16u} * 1024u * 1024u;

// A local static is constructed on first use, and the language makes that construction
// thread-safe, so no caller depends on the initialisation order of globals. When a map's lock is
// needed as well, this one is taken first.
AM_STD::Mutex& fileLock()
{
    static AM_STD::Mutex lock;
    return lock;
}

AM_STD::Mutex& changeLock()
{
    static AM_STD::Mutex lock;
    return lock;
}

// Read and written under changeLock() only. It is unsigned and wraps to 0 after its largest value,
// so a change shows as a different number, not necessarily a larger one.
uint32_t changeCounter = 0;

// A page line "Page%d:%s, %d, %d, %d, %d" into pages[index]; the running
// index advances (stopping at the last record) and becomes the page count.
void readPageLine(const char* line, MidiAssignPage* pages, uint32_t& index, uint32_t& count)
{
    AM_STD::log("PAGE!");
    int number = 0;
    char name[MidiAssignMap::kFileLineChars + 1] = {};
    int neighbours[4] = {};
    const int fields = SScanf(line, "Page%d:%s, %d, %d, %d, %d", &number, name, &neighbours[0],
                              &neighbours[1], &neighbours[2], &neighbours[3]);
    // All six values are needed. A refused line leaves the index and the page count as they were,
    // so the next good line uses the same record.
    if (fields != 6)
    {
        AM_STD::log("%d results", fields);
        return;
    }
    AM_STD::log("result: Page id %d, %s, %d, %d, %d, %d ", number, name, neighbours[0],
                neighbours[1], neighbours[2], neighbours[3]);
    // The index never passes 127, the last of the 128 records. The 127th good line sets index and
    // count to 127; further lines each overwrite record 127, which lies outside the count.
    MidiAssignPage& page = pages[index];
    // Cleared first, so that a shorter name leaves no remains of the earlier one behind its
    // terminator.
    std::memset(page.name, 0, sizeof page.name);
    AM_STD::sprintv(page.name, "%s", name);
    page.pageNumber = static_cast<uint8_t>(number);
    for (int k = 0; k < 4; ++k)
        page.neighbours[k] = static_cast<uint8_t>(neighbours[k]);
    if (index < MidiAssignMap::kMaxPages)
        ++index;
    count = index;
}

// Makes the file's bytes one text the line parser reads in full. A byte-order
// mark that a text editor put before the first line would otherwise turn
// that line into an assignment of no parameter on controller 0. A zero byte
// (a file damaged by a crash or a copy) would end the text there, and the
// next write would drop every line after it: each one becomes a line break,
// and the damage is logged.
void readableText(std::string& text, const fs::path& path)
{
    // Searched before the byte-order mark is erased, so that the logged offset is the position in
    // the file and not in the shortened text.
    const size_t firstZero = text.find('\0');
    text.erase(0, AM_STD::byteOrderMarkLength(text));
    if (firstZero == std::string::npos)
        return;
    AM_logFormatted("ERROR: midiassign-file '{}' holds zero bytes from offset {}; the lines "
                    "around them are read",
                    path, firstZero);
    std::replace(text.begin(), text.end(), '\0', '\n');
}

} // namespace

std::optional<fs::path> MidiAssignMap::getMidiAssignFilePath(const std::string& makerName,
                                                             const std::string& productName,
                                                             const std::string& pluginName)
{
    // The product name only takes part in finding the folder. The file name is built from maker
    // and plug-in alone: "Abc" and "Synth" give "com.Abc.Synth.midiassign.txt".
    const auto folder =
        SFindDirectory(SDir_Support, 1, makerName, productName, pluginName, AM_FolderCreate);
    if (!folder)
        return std::nullopt;
    char name[256];
    AM_STD::sprintv(name, "com.%s.%s.midiassign.txt", makerName.c_str(), pluginName.c_str());
    return *folder / name;
}

uint32_t MidiAssignMap::getChangeCounter()
{
    std::lock_guard<AM_STD::Mutex> guard(changeLock());
    return changeCounter;
}

bool MidiAssignMap::readMidiAssignFile(const fs::path& path, MidiAssignMap* map,
                                       AM_IParameterProvider* provider)
{
    if (!map)
        return false;
    {
        // This scope releases the map's lock before the file lock is taken. Holding it longer
        // would reverse the lock order and could deadlock with a thread that is writing the file.
        // The header is thereby built even when there is no file.
        std::lock_guard<AM_STD::SharedMutex> guard(map->lock);
        map->buildHeader();
    }
    std::lock_guard<AM_STD::Mutex> guard(fileLock());
    AM_STD::log("READING midiAssignFile");
    boost::system::error_code error;
    const bool regular = fs::is_regular_file(path, error);
    const uintmax_t bytes = regular ? fs::file_size(path, error) : 0;
    if (!regular || error || bytes == 0)
    {
        AM_STD::log("No midiassign-file");
        return false;
    }
    // Checked before the file is mapped and copied, so an oversized file costs no memory and the
    // map keeps its contents.
    if (bytes > kMaxFileBytes)
    {
        AM_logFormatted("ERROR: midiassign-file '{}' is larger than {} bytes, not read", path,
                        kMaxFileBytes);
        return false;
    }
    const AM_FileView::Handle view = AM_FileView::mapFile(path);
    // The size is tested again on the view, since the file may have changed after file_size was
    // asked.
    if (!view || AM_FileView::size(view) == 0)
    {
        AM_STD::log("No midiassign-file");
        return false;
    }
    // A copy is needed because readableText changes the bytes and the parser expects a terminating
    // zero, which the view's data and size do not promise.
    std::string text(AM_FileView::data(view), AM_FileView::size(view));
    readableText(text, path);
    // The parser takes the map's lock itself, so this method may take it only after the call.
    const bool parsed = parseMidiAssignText(text.c_str(), map, provider);
    std::lock_guard<AM_STD::SharedMutex> mapGuard(map->lock);
    map->linesInFile.clear();
    char line[512];
    for (uint32_t i = 0; i < map->assignCount; ++i)
    {
        // The lines are formatted from the records instead of being taken from the file's text.
        // Different spacing or comments in the file therefore do not make an assignment look
        // changed in later comparisons.
        formatAssignLine(line, sizeof line, map->assigns[i], provider);
        map->linesInFile.insert(line);
    }
    return parsed;
}

bool MidiAssignMap::writeMidiAssignFile(const fs::path& path, MidiAssignMap* map,
                                        AM_IParameterProvider* provider)
{
    // Without a provider formatAssignLine would give every assignment the "none" form, and the
    // file would lose all its parameters.
    if (!map || !provider)
    {
        AM_STD::log("Can't open midiAssignFile for writing");
        return false;
    }
    std::lock_guard<AM_STD::Mutex> guard(fileLock());
    std::string text;
    std::vector<MidiAssignPage> pageCopy;
    std::vector<MidiAssign> assignCopy;
    {
        // The map's lock covers only the copying. Formatting and disk access run on the copies, so
        // threads that read the map do not wait for the disk.
        std::lock_guard<AM_STD::SharedMutex> mapGuard(map->lock);
        map->buildHeader();
        text.assign(map->header, map->headerLength);
        pageCopy.assign(map->pages, map->pages + map->pageCount);
        assignCopy.assign(map->assigns, map->assigns + map->assignCount);
    }
    AM_STD::log("WRITING midiAssignFile");

    char line[512];
    if (!pageCopy.empty())
        AM_STD::log("// writing PAGE Layout\n\n");
    for (const MidiAssignPage& page : pageCopy)
    {
        // The zeroed buffer is one character longer than the most that is copied, so the name is
        // terminated even if the page's field is not.
        char name[MidiAssignPage::kNameChars + 1] = {};
        std::memcpy(name, page.name, strnlen(page.name, MidiAssignPage::kNameChars));
        // The form readPageLine scans: page 3 named "Mix" with neighbours 1, 2, 4 and 5 becomes
        // "Page3:Mix, 1, 2, 4, 5".
        AM_STD::sprintv(line, "Page%d:%s, %d, %d, %d, %d\n", static_cast<int>(page.pageNumber),
                        name, static_cast<int>(page.neighbours[0]),
                        static_cast<int>(page.neighbours[1]), static_cast<int>(page.neighbours[2]),
                        static_cast<int>(page.neighbours[3]));
        text += line;
    }
    if (!assignCopy.empty())
        AM_STD::log("// writing Controller List\n\n");
    std::set<std::string> written;
    for (const MidiAssign& record : assignCopy)
    {
        formatAssignLine(line, sizeof line, record, provider);
        text += line;
        written.insert(line);
    }

    // A file the user made read-only (to keep the assignments) keeps them.
    if (AM_SafeWrite::isReadOnly(path))
    {
        AM_logFormatted("ERROR: '{}' is read-only, so it is not written over", path);
        AM_STD::log("Can't open midiAssignFile for writing");
        return false;
    }
    if (!AM_SafeWrite::writeWholeFile(path, text))
    {
        AM_STD::log("Can't open midiAssignFile for writing");
        return false;
    }
    // Reached only after a successful write, so a failure leaves both this set and the counter
    // describing the old file. The set is guarded by the file lock, still held here, and needs no
    // map lock.
    map->linesInFile = std::move(written);
    std::lock_guard<AM_STD::Mutex> changeGuard(changeLock());
    ++changeCounter;
    return true;
}

MidiAssignMap::Snapshot MidiAssignMap::takeSnapshot()
{
    std::lock_guard<AM_STD::SharedMutex> guard(lock);
    // The set of file lines is not part of a snapshot: it describes the file, which putting the
    // records back does not change.
    return {std::vector<MidiAssign>(assigns, assigns + assignCount),
            std::vector<MidiAssignPage>(pages, pages + pageCount)};
}

void MidiAssignMap::restore(const Snapshot& snapshot)
{
    std::lock_guard<AM_STD::SharedMutex> guard(lock);
    // The copy does not check sizes, so a snapshot must fit the map's blocks; one from
    // takeSnapshot does. Records past the restored count keep their old contents.
    std::copy(snapshot.assigns.begin(), snapshot.assigns.end(), assigns);
    assignCount = static_cast<uint32_t>(snapshot.assigns.size());
    std::copy(snapshot.pages.begin(), snapshot.pages.end(), pages);
    pageCount = static_cast<uint32_t>(snapshot.pages.size());
}

bool MidiAssignMap::readForComparison(const fs::path& path, const MidiAssignMap* map,
                                      AM_IParameterProvider* provider, MidiAssignMap& onDisk)
{
    boost::system::error_code error;
    // The tests run from left to right, so a missing file ends here without the reader's log line.
    // A file of zero bytes also gives false, whereas one holding only the header gives true with
    // no assignments.
    return map && provider && fs::is_regular_file(path, error) &&
           readMidiAssignFile(path, &onDisk, provider);
}

uint32_t MidiAssignMap::takeInMissingFromFile(const fs::path& path, MidiAssignMap* map,
                                              AM_IParameterProvider* provider)
{
    MidiAssignMap onDisk;
    // Done before the map's lock is taken, because the reader takes the file lock, which comes
    // first in the lock order. onDisk is local to this call, so its records are read without a
    // lock.
    if (!readForComparison(path, map, provider, onDisk))
        return 0;
    std::lock_guard<AM_STD::SharedMutex> guard(map->lock);
    std::set<std::string> held;
    char line[512];
    for (uint32_t i = 0; i < map->assignCount; ++i)
    {
        formatAssignLine(line, sizeof line, map->assigns[i], provider);
        held.insert(line);
    }
    uint32_t taken = 0;
    // Stops at 1023 assignments, which keeps the last record free; what is left in the file is
    // then not taken.
    for (uint32_t i = 0; i < onDisk.assignCount && map->assignCount < kMaxAssigns; ++i)
    {
        formatAssignLine(line, sizeof line, onDisk.assigns[i], provider);
        // insert tests and records in one step, so a line that stands twice in the file is taken
        // once. An assignment deleted from the map but still in the file also counts as missing,
        // so call this before making a deletion.
        if (held.insert(line).second)
        {
            map->assigns[map->assignCount++] = onDisk.assigns[i];
            ++taken;
        }
    }
    return taken;
}

uint32_t MidiAssignMap::dropRemovedFromFile(const fs::path& path, MidiAssignMap* map,
                                            AM_IParameterProvider* provider)
{
    MidiAssignMap onDisk;
    if (!readForComparison(path, map, provider, onDisk))
        return 0;
    // Taken after the comparison read, which locks the file lock itself. It is needed here because
    // linesInFile is guarded by it.
    std::lock_guard<AM_STD::Mutex> guard(fileLock());
    std::lock_guard<AM_STD::SharedMutex> mapGuard(map->lock);
    uint32_t dropped = 0;
    char line[512];
    uint32_t k = 0;
    while (k < map->assignCount)
    {
        formatAssignLine(line, sizeof line, map->assigns[k], provider);
        // Both conditions matter: a row added here and not yet saved is missing from the first set
        // and stays. If another process changed a row's page from 0 to 2, the page 0 line is
        // dropped here, and takeInMissingFromFile can bring in the page 2 line.
        if (map->linesInFile.count(line) != 0 && onDisk.linesInFile.count(line) == 0)
        {
            // k stays, because removeAt moves the next assignment into this place.
            map->removeAt(k);
            ++dropped;
        }
        else
            ++k;
    }
    if (dropped != 0)
        AM_STD::log("%d MIDI assignments were removed from the file by another process",
                    static_cast<int>(dropped));
    return dropped;
}

bool MidiAssignMap::parseMidiAssignText(const char* text, MidiAssignMap* map,
                                        AM_IParameterProvider* provider)
{
    if (!map)
        return false;
    std::lock_guard<AM_STD::SharedMutex> guard(map->lock);
    map->assignCount = 0;
    AM_TextCursor cursor;
    cursor.text = text ? text : "";
    char line[kFileLineChars + 1];
    // Page lines fill the records from 0 again, but the map's page count changes only when one is
    // accepted. A text without page lines therefore keeps the map's pages, while its assignments
    // are always replaced.
    uint32_t pageIndex = 0;
    int stored;
    while ((stored = AM_STD::readLine(cursor, line, kFileLineChars)) > 0)
    {
        line[stored - 1] = 0;
        const char* start = line;
        while (*start == ' ' || *start == '\t')
            ++start;
        // An assignment line starts with its channel number, so the first letter is enough to tell
        // the two apart. A line starting with 'P' never reaches parseAssignLine, even when
        // readPageLine refuses it.
        if (*start == 'P')
        {
            readPageLine(start, map->pages, pageIndex, map->pageCount);
            continue;
        }
        // A new zeroed record for each line, so that an unknown mode or type name gives 0 and not
        // the value of the line before.
        MidiAssign parsed{};
        if (!parseAssignLine(start, &parsed, provider))
            continue;
        // Written to the first slot past the count, which exists even in a full map: at 1023 the
        // line goes into record 1023, the count asked for is 1024, and the limit logs an error and
        // leaves it at 1023. Later lines overwrite that same slot.
        map->assigns[map->assignCount].takeParsedFields(parsed);
        map->setNumberOfMIDIassigns(map->assignCount + 1);
    }
    return true;
}
