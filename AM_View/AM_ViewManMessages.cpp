// The view manager's object messages and InterCom subjects: typed keys and
// refresh requests from the editor's objects, the audio side's preference
// reports, message boxes and clipboard requests and the hint text
// broadcast.
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "ObjectLibrary/AM_Preferences.h"

#include <cstring>
#include <string>

namespace
{

// Alt and Shift in the modifier word.
constexpr uint32_t kAltBit = 8;
constexpr uint32_t kShiftBit = 1;

// The length of the first bytes of text that fit in limit bytes without
// cutting a UTF-8 character.
size_t fittingLength(const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a byte that starts
    // one. With "aé" (61 C3 A9) and limit 2, text[2] is A9, the cut steps to 1, and only "a" is
    // kept.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// text must not be null; callers put an empty string in its place.
std::string cutText(const char* text, size_t limit)
{
    const size_t length = std::strlen(text);
    return std::string(text, fittingLength(text, length, limit));
}

} // namespace

// Handles the refresh and typed key messages here and leaves the others to the base class.
void AM_ViewMan::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                void* pointer)
{
    if (message == AM_ViewMsg::kRefresh)
    {
        requestRefresh();
        return;
    }
    if (message == AM_ViewMsg::kTypeKey)
    {
        const char* text = static_cast<const char*>(pointer);
        uint32_t modifiers = 0;
        // Leading marks become modifiers: "@u" yields Alt (8) and the key 'u', which
        // handleKeyEvent takes as undo. Only the first byte after the marks is sent, and marks
        // alone type nothing.
        for (; text && (*text == '@' || *text == '^'); ++text)
            modifiers |= *text == '@' ? kAltBit : kShiftBit;
        if (!text || *text == 0)
            return;
        // handleKeyEvent refuses keys while inEvent is set, so a message sent from within an event
        // would otherwise lose its key.
        inEvent = 0;
        // The cast keeps bytes from 0x80 up positive as key codes.
        handleKeyEvent(static_cast<unsigned char>(*text), modifiers);
        return;
    }
    AM_Object::receiveMessage(sender, message, argument, pointer);
}

bool AM_ViewMan::copyTextToClipboard(const char*)
{
    return false;
}

std::string AM_ViewMan::pasteTextFromClipboard()
{
    return {};
}

// A null subject is ignored, a null body is read as empty, and a subject not listed here has no
// effect.
void AM_ViewMan::receiveCom(const char* subject, const char* body)
{
    if (!subject)
        return;
    body = body ? body : "";
    if (std::strcmp(subject, AM_InterComSubject::kAudioPrefStateReport) == 0)
    {
        // The first colon divides the report, so "a:b:c" gives the key "a" and the value "b:c".
        const char* colon = std::strchr(body, ':');
        if (!colon)
        {
            AM_STD::log("error: AM_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage no "
                        "delimiter ':' found");
            AM_STD::log("AM_ViewMan::receiveCom failed to parse %s %s", subject, body);
            return;
        }
        const std::string whole(body, static_cast<size_t>(colon - body));
        const std::string key = cutText(whole.c_str(), kAudioPrefChars);
        const std::string value = cutText(colon + 1, kAudioPrefChars);
        // The audio side's state, not a choice made here: the editor shows
        // it, but a save keeps what the file holds, which another host may
        // have saved since this audio side read the file.
        const AM_PrefRec* before = findPreference("AudioPrefs", key.c_str(), 0);
        // Read before the value is set, since the setting may change the mark. A preference that
        // had no record yet counts as not changed here.
        const bool changedHere = before && before->unsaved;
        setPreferenceQuietly("AudioPrefs", key.c_str(), value.c_str(), 0, 3);
        // Looked up again because the record may not have existed before the call above.
        if (AM_PrefRec* record = findPreference("AudioPrefs", key.c_str(), 0))
            record->unsaved = changedHere;
    }
    else if (std::strcmp(subject, AM_InterComSubject::kLatencyEmergency) == 0)
    {
        queueModalBox(new AM_View_BaseLatencyEmergencyMessageBox(this));
        // Unlike the state report above, this leaves the record's unsaved mark as the setter
        // leaves it.
        setPreferenceQuietly("AudioPrefs", "BaseLatencyBuffer16", "YES", 0, 3);
    }
    else if (std::strcmp(subject, AM_InterComSubject::kWavetableMissing) == 0)
    {
        queueModalBox(new AM_View_WavetableFileMissingMessageBox(this, body));
    }
    else if (std::strcmp(subject, AM_InterComSubject::kWarningDialog) == 0)
    {
        queueModalBox(new AM_View_SimpleMessageBox(this, "Warning", body));
    }
    else if (std::strcmp(subject, AM_InterComSubject::kRequestStringFromClipboard) == 0)
    {
        std::string text = pasteTextFromClipboard();
        if (text.size() > kClipboardChars)
        {
            AM_STD::log("Error: got more text from clipboard than i can handle (%d chars). Will "
                        "cut after %d chars.",
                        static_cast<int32_t>(text.size()), static_cast<int32_t>(kClipboardChars));
            // The cut falls between characters, so the result may be a few bytes shorter than
            // kClipboardChars.
            text.resize(fittingLength(text.c_str(), text.size(), kClipboardChars));
        }
        // The request's body goes back as the first argument of the reply. The reply is sent even
        // when the clipboard gave no text.
        if (viewInterface)
            viewInterface->sendInterComMessage(body, AM_InterComSubject::kStringFromClipboardPasted,
                                               text.c_str());
    }
    else if (std::strcmp(subject, AM_InterComSubject::kCopyStringToClipboard) == 0)
    {
        if (!copyTextToClipboard(body))
            AM_STD::log("copyTextToClipboard didn't work");
    }
}

// Null is treated as an empty hint. The text is cut to kHintChars first, so the comparison below
// is made with what would really be stored.
void AM_ViewMan::setHintText(const char* text)
{
    const std::string hint = cutText(text ? text : "", kHintChars);
    if (hint != hintText)
    {
        // The old hint is withdrawn with argument 0 while hintText still holds it; the copy below
        // overwrites it. An empty old hint needs no withdrawal.
        if (hintText[0] != 0)
            sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kHintText, 0, hintText);
        // The added byte copies the terminating zero, so hintText needs room for kHintChars + 1
        // bytes.
        std::memcpy(hintText, hint.c_str(), hint.size() + 1);
    }
    // Sent even when the hint is unchanged, so controls hear of each call.
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kHintText, 1, hintText);
}
