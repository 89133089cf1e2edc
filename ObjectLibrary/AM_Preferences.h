// The preferences file of a product and the records it turns into: the
// record types, the storage and listener interfaces, and the reader and
// writer of "com.<maker>.<plug-in>.Preferences.txt" in the Support folder.
//
// One process-wide mutex serialises every read and write of a preferences
// file, and a reading flag of the reading thread is set while it reads, so
// that a storage fed by the reader never starts a write (the mutex is not
// re-entrant); a write on another thread waits for the mutex. The records themselves are not
// locked: the editor side uses them on the user-interface thread only.
#pragma once

#include "AM_Files/AM_ProductNames.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class AM_View_IPreferenceListener;

// A static row naming one preference the system defines, with its default
// and the option names it offers.
struct AM_PrefDefault
{
    AM_String32 section;
    AM_String32 key;
    AM_String32 defaultValue;
    int32_t id = 0;
    int32_t kind = 0;                     // as AM_PrefRec::kind
    const AM_String32* options = nullptr; // not owned
    int32_t optionCount = 0;
    // For a control's rows, the section the row lives in: 0 the control's
    // name, 1 its type name, 4 "All" (shared by every control); rows of
    // other scopes are left out.
    int32_t scope = 4;
};

// One preference in memory. The kind decides whether it is written to the
// file: 0, 1 and 3 are, 2 and 4 and above are not; 3 marks the audio side's
// preferences (section "AudioPrefs").
struct AM_PrefRec
{
    AM_String32 section;
    AM_String32 key;
    AM_String32 value;
    int32_t id = 0;
    int32_t kind = 0;
    AM_PrefRec* next = nullptr; // the next record of the same list
    // The value was changed here and not saved since: a save writes it over
    // the file's.
    bool unsaved = false;

    // What the editor shows of the record.
    struct Interface
    {
        int32_t displayKind = -1; // -1 without an option list, 2 with one
        uint32_t optionCount = 0;
        AM_String32* options = nullptr;                      // owned, tracked allocation
        std::vector<AM_View_IPreferenceListener*> listeners; // not owned
        // The name the preferences list shows; empty: the key.
        AM_String32 displayName;
    } ui;

    // Texts longer than 31 bytes are cut at a character boundary.
    AM_PrefRec(const char* section, const char* key, const char* value, int32_t id, int32_t kind);
    ~AM_PrefRec();
    AM_PrefRec(const AM_PrefRec&) = delete;
    AM_PrefRec& operator=(const AM_PrefRec&) = delete;

    // Gives the record display kind 2 and its own copy of the row's options,
    // replacing any it had.
    void setOptions(const AM_PrefDefault& row);
};

// Where preferences are stored and looked up: the editor's view manager and
// the audio side's extractor implement it.
class AM_IPreferencesStorage
{
public:
    // Stores a value. `save` asks the storage to write its file afterwards.
    // False when the value could not be stored (a save that failed: the
    // storage then keeps what it had, so that the caller can tell the user
    // the setting did not stick).
    virtual bool setPreference(const char* section, const char* key, const char* value, int32_t id,
                               int32_t kind, bool save) = 0;
    // The stored value text, or null when there is no such record. The text
    // stays valid until the record changes.
    virtual const char* getPreference(const char* section, const char* key, int32_t id) = 0;
    virtual void setAuthor(const char* text) = 0;
    virtual ~AM_IPreferencesStorage() = default;
};

// An object that wants preferences to exist or to hear about their changes.
class AM_View_IPreferenceListener
{
public:
    // Appends the rows the object wants to exist; the default appends none.
    virtual void collectPreferences(std::vector<const AM_PrefDefault*>& rows);
    // A record the listener is registered with has a new value.
    virtual void notifyPreferenceChanged(const char* key, const char* value);
    // Whether the listener wants to be registered for the key.
    virtual bool listensToPreference(const char* key);
    virtual ~AM_View_IPreferenceListener() = default;
};

namespace AM_Preferences
{

constexpr int kAuthorChars = 127;
constexpr int kLineChars = 255; // characters of a file line after these are dropped

// Copies text into a record field, cut to 31 bytes at a UTF-8 character
// boundary; null gives an empty field.
void copyField(AM_String32& field, const char* text);

// The text that names a record: its id, section and key as a record holds
// them (cut as copyField cuts), so that equal names give equal texts.
std::string recordName(int32_t id, const char* section, const char* key);

// "com.<maker>.<plug-in>.Preferences.txt" and the older
// "com.<maker>.<plug-in>.UIprefs.txt", which is still read.
std::string preferencesFileName(const AM_ProductNames& product);
std::string legacyPreferencesFileName(const AM_ProductNames& product);

// What the user is shown when a setting they changed could not be saved:
// the headline and the message naming the setting's key.
constexpr const char* kNotSavedHeadline = "Setting not saved";
std::string notSavedMessage(const char* key);

// Thread: any (an editor or an engaging audio manager). Takes the mutex,
// sets the reading flag and feeds the product's file to the storage; when
// that file is missing or cannot be read whole, the older name is read
// instead. A call from inside a read on the same thread is refused with a
// log line, since the mutex is not re-entrant.
void readPreferencesFile(const AM_ProductNames& product, AM_IPreferencesStorage& storage);

// The text of a value (the author, or a section, key or value of a
// preference) as it travels inside a quoted value of the file, and back.
// What the tokenizer or the colon split would change is written as an
// escape: an apostrophe as \x27, an "=" as \x3d, a colon as \x3a, a tab, LF
// and CR as \x09, \x0a and \x0d, a "/" that would open a comment as \x2f,
// and a backslash that would itself start one of these escapes as \x5c.
// Every other byte stays as it is, so a file without escapes (an older one
// too) reads as it did. decodeValue(encodeValue(t)) == t for every text.
// Thread: any.
std::string encodeValue(std::string_view text);
std::string decodeValue(std::string_view text);

// The length of text cut to at most limit bytes, shorter by an escape of
// encodeValue that the cut would split: the escape is left out whole.
size_t escapedCutLength(std::string_view text, size_t limit);

// Thread: any. Takes the mutex and replaces Support/<fileName> with an
// Author line followed by one line per record, from `records` along the
// next links. Each text is written as encodeValue gives it; a line that
// its escapes would make longer than a reader keeps (kLineChars) falls back
// to the older form of AM_STD::quotableText, which leaves out what a quoted
// value cannot hold: first for the section and key, then for the value (for
// the author, the whole text). Returns false after logging "Can't store UI
// Preferences" when there is no Support folder, the file cannot be
// replaced, something is at its place that cannot be read (replacing it
// would lose what it holds), or the file is read-only (no write permission
// for anyone, or none for this user); the old file then stays as it was.
//
// Other processes (other hosts) write the same file: the write holds the
// file's lock file ("<file>.lock", flock) across reading the file, merging
// and replacing it. Records the file holds that `records` lacks are kept;
// a record the file holds keeps the file's value unless it is `changed`
// (the one record this save is for) or unsaved, so that a save never undoes
// what another process saved meanwhile. A name the file holds in several
// lines is written once, with the value of its last line (the one a read
// keeps).
bool writePreferencesFile(const char* fileName, const AM_PrefRec* records,
                          const AM_ProductNames& product, const char* author,
                          const AM_PrefRec* changed = nullptr);

// Thread: any, with the mutex held (readPreferencesFile holds it). Reads
// Support/<fileName> whole and hands its V_PROPERTY statements to the
// storage; a zero byte in it ends a line, and a file saved as UTF-16
// behind its byte-order mark (either byte order) is read as its text. Returns true when the file
// was read whole; false silently when it does not exist, false with a log line when it cannot be
// opened or read.
bool parsePreferencesFile(const char* fileName, const AM_ProductNames& product,
                          AM_IPreferencesStorage& storage);

// Thread: any. Splits "section:key:value" at colons that do not follow a
// backslash (the backslash stays; a colon in the first character never
// splits) and stores the three parts with save clear and kind 3 for the
// section "AudioPrefs", 0 for any other. Any other number of parts logs
// "Detected strange number of strings for prefs property '%s'" and returns
// false. Values longer than 254 characters are cut first, never inside an
// escape; each part is then decoded (decodeValue). A section or key that a
// record's 31 bytes would end in a backslash is refused as well, with
// "Can't keep prefs property '%s'": written back, the backslash would hide
// the colon after it.
bool splitPreferenceValue(int32_t id, const char* valueText, AM_IPreferencesStorage& storage);

// Thread: any. Whether this thread is reading a preferences file (a read
// on another thread does not count: that thread alone holds the lock).
bool isReading();

// The process-wide author text (at most 127 characters). Thread: UI.
// A save writes it unless it is still the text this process last read from
// the file, wrote to it or took as a default (setDefaultAuthor), and the
// file holds another, non-empty one that another process saved meanwhile:
// that one is then written and becomes the author text.
const char* getAuthor();
void setAuthor(const char* text); // longer texts are cut at a character boundary
void setDefaultAuthor(const char* text);
void clearAuthor();

} // namespace AM_Preferences
