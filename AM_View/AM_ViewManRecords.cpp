// What the view managers of one product share: the instance records, the
// process-wide registry of 32 preferences stores, and the view manager's
// preference interface and author text on top of them.
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "ObjectLibrary/AM_PreferencesView.h"

#include <cstring>
#include <string>

namespace
{

// Head of a singly linked list in order of creation; null while no record exists. create() links
// new records in at the tail, and deleteAll() empties the list from the head.
AM_ViewInstanceRecord* g_firstRecord = nullptr;
// A null entry is a free slot. The destructor of a record nulls its slot again, so free slots can
// lie between used ones.
AM_PreferencesView* g_preferencesSlots[AM_ViewMan::kPreferencesViewSlots] = {};
// A running number for the log: it counts creations and is not lowered when a store is deleted, so
// it can pass the number of slots.
int32_t g_preferencesCreated = 0;

// The first bytes of text that fit in limit bytes without cutting a UTF-8
// character.
size_t cutLength(const char* text, size_t limit)
{
    size_t length = 0;
    while (length < limit && text[length] != 0)
        ++length;
    // A stop in the middle of the text may fall inside a character, so the length steps back while
    // the first byte left out is a continuation byte. With the bytes 61 C3 A9 and a limit of 2,
    // the byte left out is A9, so the length drops to 1, where C3 starts a character, and "a"
    // remains.
    if (text[length] != 0)
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    return length;
}

} // namespace

// ------------------------------------------------------ instance records

AM_ViewInstanceRecord::AM_ViewInstanceRecord(const char* productName)
{
    const char* text = productName ? productName : "";
    // One byte of the array is kept back for the terminating zero written below.
    const size_t length = cutLength(text, sizeof name - 1);
    std::memcpy(name, text, length);
    name[length] = 0;
    // The whole table is searched for the name before a free slot is taken; stopping at the first
    // free slot could miss a store further on and create a second one for the same product.
    for (AM_PreferencesView* view : g_preferencesSlots)
    {
        if (view && std::strcmp(view->getProductName(), name) == 0)
        {
            AM_STD::log("found existing AM_PreferencesView");
            preferencesView = view;
            return;
        }
    }
    for (AM_PreferencesView*& slot : g_preferencesSlots)
    {
        if (!slot)
        {
            slot = new AM_PreferencesView(name);
            preferencesView = slot;
            ++g_preferencesCreated;
            AM_STD::log("new instance of AM_PreferencesView created for %s # %d, %d", name,
                        g_preferencesCreated,
                        static_cast<int32_t>(reinterpret_cast<uintptr_t>(slot)));
            return;
        }
    }
    // Reached when no slot is free. The record is then left without a store of its own, which is
    // why code that uses preferencesView tests it for null first.
    AM_STD::log("ERROR more than %d %s AM_PreferencesView instances!",
                AM_ViewMan::kPreferencesViewSlots, name);
}

AM_ViewInstanceRecord::~AM_ViewInstanceRecord()
{
    AM_STD::log("~AM_ViewInstanceRecord for %s", name);
    if (!preferencesView)
        return;
    // The slot is emptied before the store is deleted, as a later constructor compares the product
    // name of every store still in the table.
    for (AM_PreferencesView*& slot : g_preferencesSlots)
        if (slot == preferencesView)
            slot = nullptr;
    AM_STD::log("AM_PreferencesView::destroy instance destroyed");
    preferencesView->setHost(nullptr);
    delete preferencesView;
}

// A null product name is compared as empty text, so it matches a record whose name is empty.
// Nothing is created here; null means no match.
AM_ViewInstanceRecord* AM_ViewInstanceRecord::find(const char* productName)
{
    for (AM_ViewInstanceRecord* record = g_firstRecord; record; record = record->next)
        if (std::strncmp(record->name, productName ? productName : "", sizeof record->name - 1) ==
            0)
            return record;
    return nullptr;
}

AM_ViewInstanceRecord* AM_ViewInstanceRecord::create(const char* productName)
{
    auto* record = new AM_ViewInstanceRecord(productName);
    // The walk holds the address of the link and not the record, so an empty list needs no case of
    // its own: tail then still points at g_firstRecord.
    AM_ViewInstanceRecord** tail = &g_firstRecord;
    while (*tail)
        tail = &(*tail)->next;
    *tail = record;
    return record;
}

void AM_ViewInstanceRecord::deleteAll()
{
    while (g_firstRecord)
    {
        AM_ViewInstanceRecord* record = g_firstRecord;
        // The head moves on before the record is deleted, since its next pointer can't be read
        // afterwards.
        g_firstRecord = record->next;
        delete record;
    }
}

AM_ViewInstanceRecord* AM_ViewInstanceRecord::first()
{
    return g_firstRecord;
}

// ------------------------------------------- the view manager's record

void AM_ViewMan::setProductDescriptor(const ProcessDescription& descriptor)
{
    productDescriptor = descriptor;
}

AM_ProductNames AM_ViewMan::productNames() const
{
    return {productDescriptor.makerName, productDescriptor.productName, productDescriptor.name, ""};
}

// Finds or creates, and so never returns null; getPreferencesView() and countEditorInRecord() use
// the result without a test.
AM_ViewInstanceRecord* AM_ViewMan::getInstanceRecord()
{
    if (productDescriptor.name[0] == 0)
        AM_STD::log("ViewMan can't set up Instance record - processdesc not ready yet");
    if (AM_ViewInstanceRecord* record = AM_ViewInstanceRecord::find(productDescriptor.name))
        return record;
    return AM_ViewInstanceRecord::create(productDescriptor.name);
}

// Asks find() and not getInstanceRecord(), so that asking for the count doesn't create a record.
int32_t AM_ViewMan::getInstanceUseCount()
{
    const AM_ViewInstanceRecord* record = AM_ViewInstanceRecord::find(productDescriptor.name);
    return record ? static_cast<int32_t>(record->useCount) : 0;
}

void AM_ViewMan::countEditorInRecord()
{
    // The member doubles as the mark that this view manager has been counted: a second call just
    // logs, and one releaseInstanceRecord() balances any number of calls.
    if (!instanceRecord)
    {
        instanceRecord = getInstanceRecord();
        ++instanceRecord->useCount;
    }
    AM_STD::log("numInstances %d", static_cast<int32_t>(instanceRecord->useCount));
}

void AM_ViewMan::releaseInstanceRecord()
{
    if (!instanceRecord)
    {
        AM_STD::log("NO RECORD");
        return;
    }
    if (instanceRecord->useCount > 0)
        --instanceRecord->useCount;
    // The last user to leave saves the preferences. With two editors counted, the first release
    // takes the count from 2 to 1 and logs, the second takes it to 0 and saves. The record and its
    // store stay in the list for the next editor, until deleteAll().
    if (instanceRecord->useCount == 0)
    {
        if (instanceRecord->preferencesView)
        {
            const AM_ProductNames names = productNames();
            instanceRecord->preferencesView->savePreferences(&names, getAuthor());
        }
    }
    else
    {
        AM_STD::log("Records Still existing: %d", static_cast<int32_t>(instanceRecord->useCount));
    }
    // Forgetting the record lets countEditorInRecord() count this view manager anew, and makes a
    // second release end at the log line above.
    instanceRecord = nullptr;
}

const char* AM_ViewMan::getAuthor()
{
    // Called for its effect: it creates the product's record if there is none yet. The result
    // isn't needed.
    getInstanceRecord();
    const char* author = AM_Preferences::getAuthor();
    if (author[0] == 0 && productDescriptor.productNumber >= 4)
    {
        // The notice names the maker from its fifteenth character on; a
        // shorter notice names no one.
        constexpr size_t kMakerOffset = 14;
        const char* notice = productDescriptor.notice;
        if (std::strlen(notice) > kMakerOffset)
        {
            const char* maker = notice + kMakerOffset;
            // A default, not a change the user made: a save keeps the
            // author another process saved.
            AM_Preferences::setDefaultAuthor(
                std::string(maker, cutLength(maker, kAuthorChars)).c_str());
        }
    }
    // Asked again, not returned from the variable above, because the default may have been set in
    // between.
    return AM_Preferences::getAuthor();
}

void AM_ViewMan::setAuthor(const char* text)
{
    getInstanceRecord();
    const char* source = text ? text : "";
    // The limit counts bytes, so a name in letters of two bytes each keeps half as many letters as
    // a plain ASCII one.
    const std::string cut(source, cutLength(source, kAuthorChars));
    AM_Preferences::setAuthor(cut.c_str());
}

// ------------------------------------------------------ preferences

AM_PreferencesView* AM_ViewMan::getPreferencesView()
{
    // Null when the record found no free slot for a store.
    return getInstanceRecord()->preferencesView;
}

// Null stands for two cases, no store and no such preference; callers that must tell them apart
// ask getPreferencesView() themselves.
AM_PrefRec* AM_ViewMan::findPreference(const char* section, const char* key, int32_t id)
{
    AM_PreferencesView* view = getPreferencesView();
    return view ? view->getSetupPreferences(section, key, id) : nullptr;
}

bool AM_ViewMan::setPreference(const char* section, const char* key, const char* value, int32_t id,
                               int32_t kind, bool save)
{
    AM_PreferencesView* view = getPreferencesView();
    if (!view)
    {
        AM_STD::log("no Inst rec to provide for prefs");
        return false;
    }
    const AM_ProductNames names = productNames();
    return view->setPreference(section, key, value, id, kind, &names, save, true);
}

// Saves at once and tells the user on failure, which includes the case that the product has no
// store.
bool AM_ViewMan::setUserPreference(const char* section, const char* key, const char* value,
                                   int32_t id, int32_t kind)
{
    if (setPreference(section, key, value, id, kind, true))
        return true;
    reportPreferenceNotSaved(key);
    return false;
}

void AM_ViewMan::reportPreferenceNotSaved(const char* key)
{
    queueModalBox(new AM_View_SimpleMessageBox(this, AM_Preferences::kNotSavedHeadline,
                                               AM_Preferences::notSavedMessage(key)));
}

bool AM_ViewMan::isTextAntialiased()
{
    // Asked on every draw: a store that holds nothing yet answers the
    // default without the store's complaint about it.
    AM_PreferencesView* view = getPreferencesView();
    const AM_PrefRec* record = view && view->getSavedRecords()
                                   ? view->getSetupPreferences("AllViews", "Text Antialiasing", 0)
                                   : nullptr;
    // A missing record counts as antialiased. A stored value has to be exactly "YES": "yes" turns
    // it off.
    return !record || std::strcmp(record->value.c_str(), "YES") == 0;
}

// Neither saved nor announced. The typed getters below use it to enter a default for a preference
// that was asked for but is missing.
void AM_ViewMan::setPreferenceQuietly(const char* section, const char* key, const char* value,
                                      int32_t id, int32_t kind)
{
    AM_PreferencesView* view = getPreferencesView();
    if (!view)
    {
        AM_STD::log("no Inst rec to provide for prefs");
        return;
    }
    const AM_ProductNames names = productNames();
    view->setPreference(section, key, value, id, kind, &names, false, false);
}

// The pointer leads into the record's own text, so copy it before anything may change the
// preference. Null means missing, while an empty value comes back as empty text.
const char* AM_ViewMan::getPreference(const char* section, const char* key, int32_t id)
{
    AM_PreferencesView* view = getPreferencesView();
    if (!view)
    {
        AM_STD::log("no Inst rec to provide for prefs");
        return nullptr;
    }
    const AM_PrefRec* record = view->getSetupPreferences(section, key, id);
    return record ? record->value.c_str() : nullptr;
}

int32_t AM_ViewMan::getIntPreference(const char* section, const char* key, int32_t id,
                                     int32_t defaultValue, int32_t kind)
{
    if (const char* text = getPreference(section, key, id))
    {
        // Starting from the default covers text without a number: with a default of 5, "12" gives
        // 12 and "abc" leaves 5.
        int32_t value = defaultValue;
        SScanf(text, "%d", &value);
        return value;
    }
    char text[32];
    AM_STD::sprintv(text, "%d", defaultValue);
    setPreferenceQuietly(section, key, text, id, kind);
    return defaultValue;
}

float AM_ViewMan::getFloatPreference(const char* section, const char* key, int32_t id,
                                     float defaultValue, int32_t kind)
{
    if (const char* text = getPreference(section, key, id))
    {
        float value = defaultValue;
        SScanf(text, "%f", &value);
        return value;
    }
    // Room for the longest finite float: a sign, 39 digits, the point, six decimals and the
    // terminating zero make 48.
    char text[48];
    AM_STD::sprintv(text, "%f", static_cast<double>(defaultValue));
    setPreferenceQuietly(section, key, text, id, kind);
    return defaultValue;
}

// Returns a copy, so the result outlives later changes to the record.
std::string AM_ViewMan::getTextPreference(const char* section, const char* key, int32_t id,
                                          const char* defaultValue, int32_t kind)
{
    if (const char* text = getPreference(section, key, id))
        return text;
    setPreferenceQuietly(section, key, defaultValue ? defaultValue : "", id, kind);
    return defaultValue ? defaultValue : "";
}

void AM_ViewMan::readPreferences()
{
    // The view manager passes itself as the storage that takes in what is read.
    AM_Preferences::readPreferencesFile(productNames(), *this);
}

// Options are attached to an existing record, so the preference has to be set before this call.
void AM_ViewMan::setPreferenceGUIInfo(const char* section, const char* key, int32_t id,
                                      const AM_PrefDefault& row)
{
    if (AM_PrefRec* record = findPreference(section, key, id))
        record->setOptions(row);
    else
        AM_STD::log("AM_ViewMan::setPreferenceGUIInfo -> no such prederence found: %s %s %d",
                    section ? section : "", key ? key : "", id);
}

void AM_ViewMan::addPreferenceListener(const char* section, const char* key, int32_t id,
                                       AM_View_IPreferenceListener* listener)
{
    AM_PreferencesView::registerListenerToPreference(findPreference(section, key, id), listener);
}

// Finds the record anew, so section, key and id must be those given to addPreferenceListener().
void AM_ViewMan::removePreferenceListener(const char* section, const char* key, int32_t id,
                                          AM_View_IPreferenceListener* listener)
{
    AM_PreferencesView::unregisterListenerToPreference(findPreference(section, key, id), listener);
}

// Differs from setPreferenceQuietly() in saving, and from setPreference() in not announcing. It
// shows no message on failure; the caller has to act on false, as makeDefaultTheme() does.
bool AM_ViewMan::setPreferenceUnannounced(const char* section, const char* key, const char* value,
                                          int32_t id, int32_t kind)
{
    AM_PreferencesView* view = getPreferencesView();
    if (!view)
    {
        AM_STD::log("no Inst rec to provide for prefs");
        return false;
    }
    const AM_ProductNames names = productNames();
    return view->setPreference(section, key, value, id, kind, &names, true, false);
}
