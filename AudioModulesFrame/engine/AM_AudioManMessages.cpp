// The messages the audio manager receives (the InterCom requests of the
// editor among them) and its InterCom sending.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AM_Files/AM_DataPath.h"
#include "AM_Files/AM_FindDirectory.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"

#include <cstring>

// Handles the manager's own messages and leaves the rest to AM_Object. InterCom deliveries are
// unpacked here and passed to receiveInterComRequest(), which may call back into this method.
void AM_AudioMan::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                 void* pointer)
{
    switch (message)
    {
        case AM_Msg::kInterCom:
        {
            // The InterCom object that delivers holds the subject and body.
            const auto* delivering = dynamic_cast<const AM_InterComSender*>(sender);
            // A sender that is null or of another type falls back to the manager's own InterCom
            // object, which may itself be null; then the message is ignored.
            if (!delivering)
                delivering = interCom;
            // The editor's request must not take the delivery down with it.
            if (delivering)
                AM_STD::callGuarded("AM_AudioMan::receiveInterComRequest",
                                    [&]() {
                                        // Subject and body are fetched inside the guarded call, so
                                        // a failure there is contained as well.
                                        receiveInterComRequest(delivering->getCurrentSubject(),
                                                               delivering->getCurrentBody());
                                    });
            break;
        }
        case AM_Msg::kCountModule:
            ++moduleCount;
            break;
        case AM_Msg::kDiagnostics:
            onProgramMessage(pointer, message, argument);
            break;
        case AM_Msg::kProjectReset:
            onProgramMessage(nullptr, message, argument);
            break;
        case AM_Msg::kRouting:
            onRoutingMessage(argument, pointer);
            break;
        case AM_Msg::kVoicesActive:
            // With the swing trigger set, the swing cycles start at the
            // note that woke the patch.
            if (context && context->swingTrigger)
            {
                // The origin moves to the current quarter position and the step position returns
                // to zero together, so both count from the same note.
                context->swingOrigin = context->currentQuarter;
                context->clockStepPosition = 0.0;
            }
            break;
        case AM_Msg::kMidiAssignChanged:
            // Goes through callHost(), so the host is told only while the manager is engaged.
            callHost(AM_HostCode::kMidiAssignChanged, 0);
            break;
        case AM_Msg::kPluginInitState:
            setPluginInitState(static_cast<const char*>(pointer));
            break;
        default:
            AM_Object::receiveMessage(sender, message, argument, pointer);
            break;
    }
}

// Diagnostics passes its pointer along but a project reset passes null, so code that uses the
// pointer has to test it first.
void AM_AudioMan::onProgramMessage(void* pointer, uint32_t message, uint32_t argument)
{
    (void)pointer;
    (void)message;
    (void)argument;
}

void AM_AudioMan::onRoutingMessage(uint32_t argument, void* pointer)
{
    (void)argument;
    (void)pointer;
}

// Picks the action by the subject's text. A null subject or one that matches no branch does
// nothing, and a null body is read as empty text.
void AM_AudioMan::receiveInterComRequest(const char* subject, const char* body)
{
    if (!subject)
        return;
    const char* text = body ? body : "";
    if (std::strcmp(subject, AM_InterComSubject::kSetAudioPref) == 0)
    {
        // The first colon divides key from value, so a value may hold colons itself: "Key:a:b"
        // gives the key "Key" and the value "a:b".
        const char* colon = std::strchr(text, ':');
        if (!colon)
        {
            AM_STD::log("error: AM_PreferencesAudio::decodeIntercomMessage no delimiter ':' found");
            return;
        }
        const size_t keyLength = static_cast<size_t>(colon - text);
        const size_t valueLength = std::strlen(colon + 1);
        // Longer texts name no option; a cut one could name a wrong one.
        if (keyLength > kPreferenceKeyChars || valueLength > kPreferenceValueChars)
        {
            AM_STD::log("error: AM_PreferencesAudio::decodeIntercomMessage key (%d) or value "
                        "(%d) too long, ignored",
                        static_cast<int32_t>(keyLength), static_cast<int32_t>(valueLength));
            return;
        }
        // The extra zeroed element ends the key, since memcpy copies no terminator; a key of
        // exactly kPreferenceKeyChars characters still fits.
        char key[kPreferenceKeyChars + 1] = {};
        std::memcpy(key, text, keyLength);
        // The value needs no copy: it runs to the end of the body, which is already terminated.
        setPreference(key, colon + 1);
    }
    else if (std::strcmp(subject, AM_InterComSubject::kRequestAudioPref) == 0)
    {
        char reply[AM_InterComMessage::kTextBytes] = {};
        AM_PreferencesAudio* preferences = getAudioPreferences();
        // Here the whole body is the request, with no colon to split at. A reply is sent only if
        // the text was found; otherwise the editor gets no answer, just a log line.
        if (!preferences || !preferences->getPreferenceText(reply, sizeof reply, text))
        {
            AM_STD::log("AM_AudioMan received INTERCOM_MESSAGE_REQUEST_AUDIO_PREF but didn't find "
                        "matching preference for message: %s",
                        text);
            return;
        }
        messageToInterCom(AM_InterComAddressee::kViewMan, AM_InterComSubject::kAudioPrefStateReport,
                          reply);
    }
    else if (std::strcmp(subject, AM_InterComSubject::kPresetChangedViaGui) == 0)
    {
        // Passed on to the audio objects as a plain message; the body is not used.
        sendMessage(AM_Kind::kAudioObject, AM_Msg::kPresetChangedViaGui, 0, nullptr);
    }
    else if (std::strcmp(subject, AM_InterComSubject::kSetPluginInitState) == 0)
    {
        // The message pointer is not const, hence the cast. The receiving case above turns it back
        // to const char*, and other receivers must not write through it either.
        auto* state = const_cast<char*>(text);
        // The manager takes the state itself before the audio objects are told, so it is already
        // set when they react.
        receiveMessage(this, AM_Msg::kPluginInitState, 0, state);
        sendMessage(AM_Kind::kAudioObject, AM_Msg::kPluginInitState, 0, state);
    }
    else if (std::strcmp(subject, AM_InterComSubject::kViewInitialized) == 0)
    {
        const AM_ProductNames names{descriptor.makerName, descriptor.productName, descriptor.name,
                                    quintarProductNames().supportPage};
        const bool data = SFindDirectoryForProduct(SDir_Data, 0, &names, 0).has_value();
        const bool support = SFindDirectoryForProduct(SDir_Support, 0, &names, 0).has_value();
        // One missing folder is enough to start the repair; nothing is touched when both are
        // found.
        if (!data || !support)
            AM_DataPath::repairDataPath(names);
    }
}

void AM_AudioMan::messageToInterCom(const char* addressees, const char* subject, const char* body)
{
    // The InterCom object can be absent, in which case the message is logged as unsent and
    // dropped, not kept for later.
    if (!interCom)
    {
        AM_STD::log("AM_AudioMan::messageToInterCom can't send InterCom is NULL");
        return;
    }
    interCom->send(addressees, subject, body);
}

// True means that preferences existed and were handed the message, not that they knew the subject.
// False means this instance has no preferences.
bool AM_AudioMan::receivePreferencesMessage(const char* subject, const char* body,
                                            AM_InterComObject* sender)
{
    AM_PreferencesAudio* preferences = getAudioPreferences();
    if (!preferences)
        return false;
    preferences->receiveCom(subject, body, sender, this);
    return true;
}
