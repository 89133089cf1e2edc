// The preferences file reader and writer, the record type and the
// process-wide author text, mutex and reading flag.
#include "ObjectLibrary/AM_Preferences.h"

#include "AM_Files/AM_FindDirectory.h"
#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/foundation/AM_ScriptLine.h"
#include "AudioModulesFrame/foundation/AM_String.h"
#include "platform/AM_Environment.h"
#include "platform/AM_LockFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace fs = boost::filesystem;

namespace
{

// Rows of AM_ScriptAttributeTable that V_PROPERTY lines use.
constexpr int32_t kRowName = 16;
constexpr int32_t kRowId = 17;
constexpr int32_t kRowValue = 18;

// A preferences file is a few dozen short lines; anything far larger is not
// one and is not read into memory.
constexpr off_t kMaxFileBytes = off_t{4} * 1024 * 1024;

AM_STD::Mutex& fileMutex()
{
    static AM_STD::Mutex mutex;
    return mutex;
}
// Set while this thread reads a file. The flag keeps a storage fed by the
// reader from writing under the reader's lock, which only the reading
// thread holds: a choice made on another thread meanwhile is the user's, and
// its save waits for the lock.
thread_local bool reading = false;
// Set while this thread holds the file mutex, so that a nested read or
// write is refused instead of deadlocking.
thread_local bool holdingFileMutex = false;

char author[AM_Preferences::kAuthorChars + 1] = {};
// The author text as this process last read it from a file, wrote it to
// one or took it as a default: a save whose author still equals it has not
// changed the author, and keeps the one another process saved meanwhile.
std::string syncedAuthor;

// Holds the file mutex for one read or write.
class FileLock
{
public:
    FileLock() : lock(fileMutex()) { holdingFileMutex = true; }
    ~FileLock() { holdingFileMutex = false; }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::lock_guard<AM_STD::Mutex> lock;
};

// Sets the reading flag for the lifetime of the object.
class ReadingFlag
{
public:
    ReadingFlag() { reading = true; }
    ~ReadingFlag() { reading = false; }
    ReadingFlag(const ReadingFlag&) = delete;
    ReadingFlag& operator=(const ReadingFlag&) = delete;
};

// The length of the longest prefix of text, at most limit bytes, that does
// not end inside a UTF-8 sequence; a text in which no character starts
// within the limit is no UTF-8 and is cut at the limit, never to nothing.
size_t cutLength(const char* text, size_t limit)
{
    size_t length = std::strlen(text);
    if (length <= limit)
        return length;
    length = limit;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length > 0 ? length : limit;
}

void copyCut(char* target, size_t capacity, const char* text)
{
    const size_t length = text ? cutLength(text, capacity - 1) : 0;
    if (length)
        std::memcpy(target, text, length);
    target[length] = 0;
}

std::optional<fs::path> supportFolder(const AM_ProductNames& product)
{
    return SFindDirectory(SDir_Support, 1, product.makerName, product.productName,
                          product.pluginName, AM_FolderCreate);
}

std::string formatFileName(const char* format, const AM_ProductNames& product)
{
    char name[512];
    AM_STD::sprintv(name, format, product.makerName.c_str(), product.pluginName.c_str());
    return name;
}

// The escapes of preference values (see AM_Preferences::encodeValue). The
// tokenizer takes a quote as a delimiter, CR and LF as line ends, a "//" or
// "/*" as a comment even inside quotes, and an "=" or a tab inside quotes as
// a blank; the colon parts the section, key and value of a Preference line.
struct ValueEscape
{
    char character;
    std::string_view escape;
};
constexpr ValueEscape kValueEscapes[] = {{'\'', "\\x27"}, {'\\', "\\x5c"}, {'/', "\\x2f"},
                                         {'=', "\\x3d"},  {':', "\\x3a"},  {'\t', "\\x09"},
                                         {'\n', "\\x0a"}, {'\r', "\\x0d"}};
constexpr size_t kEscapeChars = 4;

// The escape that text holds at at, or null.
const ValueEscape* escapeAt(std::string_view text, size_t at)
{
    const std::string_view rest = text.substr(at);
    for (const ValueEscape& entry : kValueEscapes)
        if (rest.starts_with(entry.escape))
            return &entry;
    return nullptr;
}

bool needsEscape(std::string_view text, size_t at)
{
    switch (text[at])
    {
        case '\'':
        case '=':
        case ':':
        case '\t':
        case '\n':
        case '\r':
            return true;
        case '\\':
            return escapeAt(text, at) != nullptr;
        case '/':
            return at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '*');
        default:
            return false;
    }
}

// The line of a value that its escapes would make longer than a reader
// keeps is written in the older form (AM_STD::quotableText), which keeps
// the rest of it as the tokenizer reads it; the line is never cut.
bool fitsALine(const std::string& line)
{
    return line.size() <= static_cast<size_t>(AM_Preferences::kLineChars);
}

// The Author line for the author text.
std::string authorLine(const char* authorText)
{
    const std::string text = authorText ? authorText : "";
    constexpr std::string_view kStart = "V_PROPERTY name='Author' id='0' value='";
    std::string line = std::string(kStart) + AM_Preferences::encodeValue(text) + "'";
    if (!fitsALine(line))
        line = std::string(kStart) + AM_STD::quotableText(text.c_str()) + "'";
    return line + "\n";
}

// One statement of a preferences file.
void applyStatement(AM_ScriptLine& line, AM_IPreferencesStorage& storage)
{
    if (line.text[0] == 0 && line.separatorCount == 0)
        return; // a blank or comment-only line holds no statement
    if (std::strcmp(line.tokens[0], "V_PROPERTY") != 0)
    {
        AM_STD::log("setPreferencesFromText error: expecting \"V_PROPERTY\" got \"%s\"",
                    line.tokens[0]);
        return;
    }
    int32_t count = 0;
    line.getAttribute(kRowId, count);
    const int32_t id = count > 0 ? line.integers[0] : 0;
    const char* value = line.getAttribute(kRowValue, count);
    const char* name = line.getAttribute(kRowName, count);
    if (!name || !value)
        return;
    // The text as a save writes it back: what a quoted value cannot hold (a
    // comment opener the tokenizer took in, say) is left out here already,
    // so that the records hold what the file will hold.
    const std::string kept = AM_STD::quotableText(value);
    if (std::strcmp(name, "Preference") == 0)
        AM_Preferences::splitPreferenceValue(id, kept.c_str(), storage);
    else if (std::strcmp(name, "Author") == 0)
        storage.setAuthor(AM_Preferences::decodeValue(kept).c_str());
}

void parseText(const char* text, AM_IPreferencesStorage& storage)
{
    AM_TextCursor cursor;
    // A file saved by a text editor may begin with a UTF-8 byte-order mark;
    // its first statement begins after it.
    cursor.text = text + AM_STD::byteOrderMarkLength(text);
    char lineText[AM_Preferences::kLineChars + 1];
    AM_ScriptLine line;
    int stored;
    while ((stored = AM_STD::readLine(cursor, lineText, AM_Preferences::kLineChars)) > 0)
    {
        const int32_t length = stored - 1;
        lineText[length] = 0;
        int32_t at = 0;
        while (at < length)
        {
            const int32_t before = at;
            line.clear();
            line.read(at, lineText, length);
            applyStatement(line, storage);
            if (at <= before)
                break;
        }
    }
}

} // namespace

AM_PrefRec::AM_PrefRec(const char* sectionText, const char* keyText, const char* valueText,
                       int32_t idValue, int32_t kindValue)
    : id(idValue), kind(kindValue)
{
    AM_Preferences::copyField(section, sectionText);
    AM_Preferences::copyField(key, keyText);
    AM_Preferences::copyField(value, valueText);
}

AM_PrefRec::~AM_PrefRec()
{
    if (ui.options)
        AM_FREE(ui.options);
}

void AM_PrefRec::setOptions(const AM_PrefDefault& row)
{
    if (ui.options)
        AM_FREE(ui.options);
    ui.options = nullptr;
    ui.optionCount = 0;
    ui.displayKind = 2;
    if (row.optionCount <= 0 || !row.options)
        return;
    const size_t bytes = sizeof(AM_String32) * static_cast<size_t>(row.optionCount);
    ui.options = static_cast<AM_String32*>(AM_MALLOC(bytes));
    std::memcpy(static_cast<void*>(ui.options), row.options, bytes);
    ui.optionCount = static_cast<uint32_t>(row.optionCount);
}

void AM_View_IPreferenceListener::collectPreferences(std::vector<const AM_PrefDefault*>&) {}
void AM_View_IPreferenceListener::notifyPreferenceChanged(const char*, const char*) {}
bool AM_View_IPreferenceListener::listensToPreference(const char*)
{
    return false;
}

namespace AM_Preferences
{

void copyField(AM_String32& field, const char* text)
{
    char cut[AM_String32::kCapacity + 1];
    copyCut(cut, sizeof cut, text);
    field = cut;
}

std::string recordName(int32_t id, const char* section, const char* key)
{
    AM_String32 sectionCut, keyCut;
    copyField(sectionCut, section);
    copyField(keyCut, key);
    // Zero bytes part the fields: no field holds one.
    std::string name = std::to_string(id);
    name += '\0';
    name += sectionCut.c_str();
    name += '\0';
    name += keyCut.c_str();
    return name;
}

std::string preferencesFileName(const AM_ProductNames& product)
{
    return formatFileName("com.%s.%s.Preferences.txt", product);
}

std::string legacyPreferencesFileName(const AM_ProductNames& product)
{
    return formatFileName("com.%s.%s.UIprefs.txt", product);
}

std::string notSavedMessage(const char* key)
{
    return std::string("The setting '") + (key ? key : "") +
           "' could not be written to the preferences file, so it keeps its old value. "
           "Please check that the preferences file and the support folder can be written and "
           "the disk is not full.";
}

void readPreferencesFile(const AM_ProductNames& product, AM_IPreferencesStorage& storage)
{
    if (holdingFileMutex)
    {
        AM_STD::log("ERROR: readPreferencesFile called while a preferences file is in use on "
                    "this thread");
        return;
    }
    FileLock lock;
    ReadingFlag flag;
    if (!parsePreferencesFile(preferencesFileName(product).c_str(), product, storage))
        parsePreferencesFile(legacyPreferencesFileName(product).c_str(), product, storage);
}

namespace
{

// The records of the file as it is on disk, for the merge of a save.
class CollectedRecords : public AM_IPreferencesStorage
{
public:
    struct Entry
    {
        std::string section, key, value;
        int32_t id;
        bool taken = false;
    };
    // Kept as records keep them (cut to 31 bytes), so that the record a line
    // became is found for it. A later line of the same name gives the entry
    // its value, as it gives a store's record when the file is read: the
    // save writes one line per name, which reads back as the file read.
    bool setPreference(const char* section, const char* key, const char* value, int32_t id, int32_t,
                       bool) override
    {
        AM_String32 texts[3];
        AM_Preferences::copyField(texts[0], section);
        AM_Preferences::copyField(texts[1], key);
        AM_Preferences::copyField(texts[2], value);
        const auto [found, added] =
            firstOfName.emplace(AM_Preferences::recordName(id, section, key), entries.size());
        if (!added)
            entries[found->second].value = texts[2].c_str();
        else
            entries.push_back({texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), id});
        return true;
    }
    const char* getPreference(const char*, const char*, int32_t) override { return nullptr; }
    void setAuthor(const char* text) override { author = text ? text : ""; }
    // The entry of the record's name.
    Entry* find(const AM_PrefRec& record)
    {
        const auto found = firstOfName.find(
            AM_Preferences::recordName(record.id, record.section.c_str(), record.key.c_str()));
        return found == firstOfName.end() ? nullptr : &entries[found->second];
    }

    std::vector<Entry> entries;
    std::optional<std::string> author; // the file's Author line, when it has one

private:
    // A file may hold thousands of lines: each record is found by its name.
    std::unordered_map<std::string, size_t> firstOfName;
};

// The Preference line of a record. A section and key of many escapes can
// make the line longer than a reader keeps: they are then written in the
// older form and the value still escaped, which fits whenever the texts fit
// their records (31 bytes each).
std::string preferenceLine(int32_t id, const char* section, const char* key, const char* value)
{
    const std::string start =
        "V_PROPERTY name='Preference' id='" + std::to_string(id) + "' value='";
    const std::string escapedValue = AM_Preferences::encodeValue(value ? value : "");
    std::string line = start + AM_Preferences::encodeValue(section ? section : "") + ":" +
                       AM_Preferences::encodeValue(key ? key : "") + ":" + escapedValue + "'";
    if (!fitsALine(line))
        line = start + AM_STD::quotableText(section) + ":" + AM_STD::quotableText(key) + ":" +
               escapedValue + "'";
    if (!fitsALine(line))
        line = start + AM_STD::quotableText(section) + ":" + AM_STD::quotableText(key) + ":" +
               AM_STD::quotableText(value) + "'";
    return line + "\n";
}

} // namespace

bool writePreferencesFile(const char* fileName, const AM_PrefRec* records,
                          const AM_ProductNames& product, const char* authorText,
                          const AM_PrefRec* changed)
{
    if (holdingFileMutex || !fileName || !*fileName)
    {
        AM_STD::log("Can't store UI Preferences");
        return false;
    }
    FileLock lock;
    const auto folder = supportFolder(product);
    if (!folder)
    {
        AM_STD::log("Can't store UI Preferences");
        return false;
    }
    const fs::path path = *folder / fileName;
    const AM_Platform::SharedFileLock shared(path.string() + ".lock");
    if (!shared.held())
    {
        AM_logFormatted("ERROR: the lock of '{}' is held by another process", path);
        AM_STD::log("Can't store UI Preferences");
        return false;
    }
    CollectedRecords onDisk;
    struct stat st
    {
    };
    if (!parsePreferencesFile(fileName, product, onDisk) && stat(path.c_str(), &st) == 0)
    {
        // Replaced, the preferences it holds would be lost; and the new file
        // would keep its permission bits, unreadable at the next start.
        AM_logFormatted("ERROR: '{}' cannot be read, so it is not written over", path);
        AM_STD::log("Can't store UI Preferences");
        return false;
    }
    // A file the user made read-only (to keep a set-up) keeps what it holds.
    if (AM_SafeWrite::isReadOnly(path))
    {
        AM_logFormatted("ERROR: '{}' is read-only, so it is not written over", path);
        AM_STD::log("Can't store UI Preferences");
        return false;
    }

    // The author another process saved stays unless this one changed its own.
    std::string authorWritten = authorText ? authorText : "";
    if (authorWritten == syncedAuthor && onDisk.author && !onDisk.author->empty())
    {
        char kept[kAuthorChars + 1];
        copyCut(kept, sizeof kept, onDisk.author->c_str());
        authorWritten = kept;
    }
    std::string text = authorLine(authorWritten.c_str());
    if (!records)
        AM_STD::log("myPrefRec == NULL");
    for (const AM_PrefRec* record = records; record; record = record->next)
    {
        CollectedRecords::Entry* stored = onDisk.find(*record);
        const bool fromFile = stored && record != changed && !record->unsaved;
        if (stored)
            stored->taken = true;
        text += preferenceLine(record->id, record->section.c_str(), record->key.c_str(),
                               fromFile ? stored->value.c_str() : record->value.c_str());
    }
    for (const CollectedRecords::Entry& entry : onDisk.entries)
        if (!entry.taken)
            text += preferenceLine(entry.id, entry.section.c_str(), entry.key.c_str(),
                                   entry.value.c_str());
    if (!AM_SafeWrite::writeWholeFile(path, text))
    {
        AM_STD::log("Can't store UI Preferences");
        return false;
    }
    if (authorText && std::strcmp(authorText, author) == 0)
        copyCut(author, sizeof author, authorWritten.c_str());
    syncedAuthor = authorWritten;
    return true;
}

bool parsePreferencesFile(const char* fileName, const AM_ProductNames& product,
                          AM_IPreferencesStorage& storage)
{
    const auto folder = supportFolder(product);
    if (!folder || !fileName)
        return false;
    const fs::path path = *folder / fileName;
    // Not blocking: a named pipe in the file's place would wait for a writer
    // in open; fstat below then turns it away as no regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        if (errno != ENOENT)
            AM_logFormatted("ERROR: Can't open preferences file '{}'", path);
        return false;
    }
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0)
    {
        AM_logFormatted("Can't determine size of file '{}': {}", path, AM_errorText(errno));
        close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes)
    {
        AM_logFormatted("ERROR: Can't open preferences file '{}'", path);
        close(fd);
        return false;
    }

    const size_t expected = static_cast<size_t>(st.st_size);
    std::vector<char> buffer(expected + 1, 0);
    size_t got = 0;
    while (got < expected)
    {
        const ssize_t n = read(fd, buffer.data() + got, expected - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got < expected)
    {
        AM_logFormatted("ERROR: Can't read all bytes from file '{}', read {} expected {} bytes.",
                        path, got, expected);
        return false;
    }
    std::string utf8;
    if (AM_STD::utf16Text(std::string_view(buffer.data(), expected), utf8))
    {
        AM_logFormatted("'{}' is UTF-16 text; it is read as such and saved as UTF-8", path);
        parseText(utf8.c_str(), storage);
        return true;
    }
    // The line reader ends the text at a zero byte. No value holds one: in a
    // damaged file it ends its line instead, so that every line after the
    // damage is read (and kept by the next save).
    std::replace(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(expected), '\0',
                 '\n');
    parseText(buffer.data(), storage);
    return true;
}

std::string encodeValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at)
    {
        if (!needsEscape(text, at))
        {
            out += text[at];
            continue;
        }
        for (const ValueEscape& entry : kValueEscapes)
            if (entry.character == text[at])
                out += entry.escape;
    }
    return out;
}

std::string decodeValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size())
    {
        if (const ValueEscape* entry = escapeAt(text, at))
        {
            out += entry->character;
            at += entry->escape.size();
            continue;
        }
        out += text[at++];
    }
    return out;
}

size_t escapedCutLength(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    // An escape that starts within the last few characters before the cut
    // and runs past it is left out whole.
    for (size_t back = 1; back < kEscapeChars && back <= limit; ++back)
        if (escapeAt(text, limit - back))
            return limit - back;
    return limit;
}

bool splitPreferenceValue(int32_t id, const char* valueText, AM_IPreferencesStorage& storage)
{
    constexpr int kMaxParts = 3;
    char buffer[256];
    const char* whole = valueText ? valueText : "";
    const size_t length = escapedCutLength(whole, 254);
    std::memcpy(buffer, whole, length);
    buffer[length] = 0;

    const char* parts[kMaxParts] = {buffer, nullptr, nullptr};
    int count = 1;
    for (size_t i = 1; i < length; ++i)
    {
        if (buffer[i] != ':' || buffer[i - 1] == '\\')
            continue;
        buffer[i] = 0;
        if (count < kMaxParts)
            parts[count] = buffer + i + 1;
        ++count;
    }
    if (count != kMaxParts)
    {
        AM_STD::log("Detected strange number of strings for prefs property '%s'", whole);
        return false;
    }
    const std::string decoded[kMaxParts] = {decodeValue(parts[0]), decodeValue(parts[1]),
                                            decodeValue(parts[2])};
    for (int part = 0; part < 2; ++part)
    {
        AM_String32 kept;
        copyField(kept, decoded[part].c_str());
        const size_t length = std::strlen(kept.c_str());
        if (length > 0 && kept.c_str()[length - 1] == '\\')
        {
            AM_STD::log("Can't keep prefs property '%s'", whole);
            return false;
        }
    }
    const int32_t kind = decoded[0] == "AudioPrefs" ? 3 : 0;
    storage.setPreference(decoded[0].c_str(), decoded[1].c_str(), decoded[2].c_str(), id, kind,
                          false);
    return true;
}

bool isReading()
{
    return reading;
}

const char* getAuthor()
{
    return author;
}

void setAuthor(const char* text)
{
    copyCut(author, sizeof author, text);
    if (reading && holdingFileMutex)
        syncedAuthor = author;
}

void setDefaultAuthor(const char* text)
{
    copyCut(author, sizeof author, text);
    syncedAuthor = author;
}

void clearAuthor()
{
    author[0] = 0;
    syncedAuthor.clear();
}

} // namespace AM_Preferences
