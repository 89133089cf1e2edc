// The MIDI controller assignment map: which controller on which channel
// moves which parameter, in which mode and for which controller type, with a
// small table of named pages; its text lines (the assignment file's lines,
// which also travel between the editor and the audio side inside InterCom
// messages) and the file "com.<maker>.<plug-in>.midiassign.txt" in the data
// folder's Support folder.
//
// Locks. Each map has a lock over its records and counts. Process-wide, a
// file lock serialises reading and writing the file among all instances and
// the editor, and a change lock guards the file's change counter. Lock
// order: the file lock, then a map's lock; or the file lock, then the change
// lock.
//
// Mode numbers. Modes 0 to 7 are those MIDI learn and the text lines carry
// ("none" to "fineSelected"); 8 to 10 name page modes without an action of
// their own; 12 to 15 navigate pages (left, right, up, down: the first to
// fourth neighbour of the current page). Mode 11 is not used. The fifteen
// mode names list the navigation modes at positions 11 to 14, so names and
// numbers are translated by getModeName and findModeNumber. A text line
// reads back every mode name it can be written with, so that a page or
// navigation assignment (made in code, by whoever fills a record) keeps its
// mode through the file and through the editor's messages.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <boost/filesystem/path.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AM_IParameterProvider;

// Assignment modes.
namespace MidiAssignMode
{
constexpr uint8_t kNone = 0;
constexpr uint8_t kNormal = 1;
constexpr uint8_t kInteger = 2;
constexpr uint8_t kFine = 3;
constexpr uint8_t kOctaves = 4;
constexpr uint8_t kSemitone = 5;
constexpr uint8_t kSelected = 6;
constexpr uint8_t kFineSelected = 7;
constexpr uint8_t kPage = 8;
constexpr uint8_t kPageUpDown = 9;
constexpr uint8_t kPageLeftRight = 10;
constexpr uint8_t kPageLeft = 12;
constexpr uint8_t kPageRight = 13;
constexpr uint8_t kPageUp = 14;
constexpr uint8_t kPageDown = 15;
// The mode names a text line reads back: all fifteen, as the writer
// writes them.
constexpr uint8_t kReadableModes = 15;
} // namespace MidiAssignMode

// Controller types.
namespace MidiControllerType
{
constexpr uint8_t kEncoder127 = 0; // relative, two's complement
constexpr uint8_t kEncoder64 = 1;  // relative, offset 64
constexpr uint8_t kContinuous7bit = 2;
constexpr uint8_t kContinuous14bit = 3;
} // namespace MidiControllerType

// One assignment, 20 bytes.
struct MidiAssign
{
    uint8_t channel;             // 0: any channel, 1 to 16: that channel
    uint8_t controller;          // 0 to 127; a 14-bit pair under its high-order controller
    uint16_t reserved;           // always 0
    int32_t paramID;             // -1: no parameter
    uint8_t mode;                // MidiAssignMode
    uint8_t page;                // 0: no page
    int32_t relativeAccumulator; // not stored; each instance counts its own clicks
    uint8_t controllerType;      // MidiControllerType
    uint8_t flags[2];            // the controller handling's; a parsed line sets both to 1
    uint8_t pageBound;           // 1: acts only while its page is the current page

    // Takes what a parsed line carries (the first flag byte only), keeping
    // the run-time accumulator and the second flag.
    void takeParsedFields(const MidiAssign& parsed)
    {
        channel = parsed.channel;
        controller = parsed.controller;
        paramID = parsed.paramID;
        mode = parsed.mode;
        page = parsed.page;
        controllerType = parsed.controllerType;
        flags[0] = parsed.flags[0];
        pageBound = parsed.pageBound;
    }
};
static_assert(sizeof(MidiAssign) == 20, "an assignment record takes 20 bytes");

// One named page with its four neighbours, in the order the navigation
// modes 12 to 15 use them.
struct MidiAssignPage
{
    static constexpr size_t kNameChars = 23;

    char name[kNameChars + 1];
    uint8_t pageNumber;
    uint8_t neighbours[4];
};

// The 32-character name lists of the editor's assignment table.
const std::array<AM_String32, 15>& MidiAssignModeNames();
const std::array<AM_String32, 4>& MidiControllerTypeNames();
const std::array<AM_String32, 16>& MidiChannelNames(); // "1" to "16"
const std::array<AM_String32, 159>&
MidiControllerNumberNames(); // "1" ... "127", "00+32" ... "31+63"

class MidiAssignMap
{
public:
    static constexpr uint32_t kAssignRecords = 1024;
    // The last record is the slot into which a further parsed line is read.
    static constexpr uint32_t kMaxAssigns = kAssignRecords - 1;
    static constexpr uint32_t kPageRecords = 128;
    static constexpr uint32_t kMaxPages = kPageRecords - 1;
    // Characters of a file line after these are passed over.
    static constexpr int kFileLineChars = 127;
    // The longest text field of an assignment line; a line with a longer one
    // is refused.
    static constexpr size_t kFieldChars = 63;

    // An empty map: both counts 0, every record zeroed, no header yet.
    MidiAssignMap();
    ~MidiAssignMap();
    MidiAssignMap(const MidiAssignMap&) = delete;
    MidiAssignMap& operator=(const MidiAssignMap&) = delete;

    // Thread: any. Under the map's lock removes every assignment of the
    // parameter, also adjacent ones. Rows in the modes "selected" and
    // "fineSelected" stay: they move the parameter moved last, whichever
    // one they name.
    void deleteAssignsOfParameter(int32_t paramID);
    // Thread: any. Under the map's lock removes the assignment stored at
    // that address when it is one of the records in use; any other address
    // changes nothing.
    void deleteAssign(const MidiAssign* record);
    // Sets the assignment count; above 1023 logs "error:
    // MidiAssignMap::setNumberOfMIDIassigns, number of assigns is limited to
    // 1024" and sets 1023. Takes no lock: the caller holds the map's lock
    // whenever another thread may use the map.
    void setNumberOfMIDIassigns(uint32_t count);

    // The records and counts. Hold getLock() while using them when another
    // thread may change the map: alone to change them, shared to read them
    // (the audio threads of the instances that share the map read it
    // together).
    AM_STD::SharedMutex& getLock() { return lock; }
    uint32_t getNumberOfMIDIassigns() const { return assignCount; }
    MidiAssign* getAssigns() { return assigns; }
    const MidiAssign* getAssigns() const { return assigns; }
    uint32_t getNumberOfPages() const { return pageCount; }
    MidiAssignPage* getPages() { return pages; }
    const MidiAssignPage* getPages() const { return pages; }
    // The header text of the file; empty until a read or write built it.
    const char* getHeader() const { return header; }

    // Thread: any. Support/com.<maker>.<plug-in>.midiassign.txt, the Support
    // folder created when missing; none without a data folder.
    static std::optional<boost::filesystem::path>
    getMidiAssignFilePath(const std::string& makerName, const std::string& productName,
                          const std::string& pluginName);

    // The three file operations and the text parser take the map's lock
    // themselves: call them without holding it.
    //
    // Thread: any (the user interface or engage). Replaces the map's
    // assignments (and, page line by page line, its pages) with the file's.
    // A missing or empty file logs "No midiassign-file", leaves the map as
    // it was and returns false. A byte-order mark before the first line is
    // passed over; zero bytes are read as line breaks, with an error logged.
    static bool readMidiAssignFile(const boost::filesystem::path& path, MidiAssignMap* map,
                                   AM_IParameterProvider* provider);
    // Thread: any. Copies the records under the map's lock and replaces the
    // file with the copy's text (AM_SafeWrite: a crash or a full disk keeps
    // the old file). On success the change counter grows by 1; on any
    // failure (logged "Can't open midiAssignFile for writing") it does not,
    // the old file stays and the result is false. Without a provider the
    // parameters cannot be named, so nothing is written.
    static bool writeMidiAssignFile(const boost::filesystem::path& path, MidiAssignMap* map,
                                    AM_IParameterProvider* provider);
    // Thread: any. Under the map's lock sets the assignment count to 0 and
    // reads the text's page and assignment lines (at most 127 characters a
    // line, leading blanks skipped); lines that cannot be read are dropped
    // (see parseAssignLine). Always true.
    static bool parseMidiAssignText(const char* text, MidiAssignMap* map,
                                    AM_IParameterProvider* provider);
    // Thread: any. Reads "channel:controller=Module:Param, mode, page, type,
    // Yes|No" (a "//" comment may follow) into the record; true when it was
    // filled. Without all seven fields, or with a text field over 63
    // characters, the line is refused: silently when it is empty or a "//"
    // comment, else with "Error: was not able to parse line: '%s'". A
    // channel outside 0 to 16 or a page outside 0 to 255 is refused with a
    // log line. A parameter text that starts with a blank, a control
    // character or a non-ASCII byte, a controller outside 0 to 127, or a
    // parameter text without ':' among its first 8 characters gives
    // parameter ID -1 and still fills the record; a module or parameter the
    // provider does not know refuses the line without a message.
    static bool parseAssignLine(const char* line, MidiAssign* record,
                                AM_IParameterProvider* provider);
    // Thread: any. Writes the line of one assignment (ended by a line feed)
    // into text, cut to size - 1 characters. An assignment whose parameter
    // ID is negative, or names no parameter of the provider, is written in
    // the "none" form.
    static void formatAssignLine(char* text, size_t size, const MidiAssign& record,
                                 AM_IParameterProvider* provider);

    // What a map holds, for putting it back after an edit that could not be
    // saved.
    struct Snapshot
    {
        std::vector<MidiAssign> assigns;
        std::vector<MidiAssignPage> pages;
    };
    // Thread: any. Under the map's lock.
    Snapshot takeSnapshot();
    void restore(const Snapshot& snapshot);
    // Thread: any. Appends the assignments of the file at path that the map
    // does not hold (compared by their file line), so that an edit saved
    // next keeps what another process saved meanwhile. Returns how many it
    // took; a missing file gives 0.
    static uint32_t takeInMissingFromFile(const boost::filesystem::path& path, MidiAssignMap* map,
                                          AM_IParameterProvider* provider);
    // Thread: any. Removes the assignments that the file held when this map
    // last read or wrote it and no longer holds, so that an edit saved next
    // does not bring back what another process deleted or changed
    // meanwhile. Returns how many it removed; a file that cannot be read
    // removes nothing.
    static uint32_t dropRemovedFromFile(const boost::filesystem::path& path, MidiAssignMap* map,
                                        AM_IParameterProvider* provider);

    // Thread: any. The file's change counter, read under the change lock.
    static uint32_t getChangeCounter();

    // The name of a mode number ("none" for a number without a name).
    static const char* getModeName(uint32_t mode);
    // The mode number of a name among the first `readable` names (all
    // fifteen when readable is 15), or -1.
    static int32_t findModeNumber(const char* name, uint32_t readable);
    // The name of a controller type ("none" for a number without a name).
    static const char* getControllerTypeName(uint32_t type);

private:
    // Reads the file as it is now (another process may have written it)
    // into onDisk, to be compared with map; false when there is nothing to
    // compare with.
    static bool readForComparison(const boost::filesystem::path& path, const MidiAssignMap* map,
                                  AM_IParameterProvider* provider, MidiAssignMap& onDisk);
    // With the map's lock held.
    void buildHeader();
    void removeAt(uint32_t index);

    AM_STD::SharedMutex lock;
    MidiAssign* assigns = nullptr;
    uint32_t assignCount = 0;
    MidiAssignPage* pages = nullptr;
    uint32_t pageCount = 0;
    char header[128] = {};
    uint32_t headerLength = 0;
    // The assignment lines of the file as this map last read or wrote it;
    // guarded by the file lock.
    std::set<std::string> linesInFile;
};
