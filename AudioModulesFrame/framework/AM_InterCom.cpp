// The InterCom object: its ring, its three parameters, message parsing and
// delivery; and the editor side's poller.
#include "AudioModulesFrame/framework/AM_InterCom.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"

#include <cstring>

namespace
{

// The position in this table is the bit number in the mask that deliver builds: "AudioMan" is bit
// 0 (mask 1), "ViewMan" bit 8 (mask 0x100). Reordering the names would send messages to other
// kinds.
const char* const kKindNames[AM_InterComObject::kKindNameCount] = {
    "AudioMan",       "AudioObject", "AudioCircuit", "AudioMetaProcess",
    "AudioModulator", "AudioMixer",  "AudioEffect",  "AudioProxy",
    "ViewMan",        "ViewObject",  "ViewControl",  "ViewGraphic",
    "ViewColour",     "ViewSurface", "ViewFilter",   "ViewSceneObject"};

// Appends within a capacity that counts the closing zero, so a capacity of 4 keeps three
// characters and drops the rest silently. The end is found by looking for the zero, so the buffer
// must start out cleared. A null target discards the character.
void appendChar(char* target, int32_t capacity, char c)
{
    if (!target)
        return;
    const size_t length = strnlen(target, static_cast<size_t>(capacity));
    if (length + 1 < static_cast<size_t>(capacity))
    {
        target[length] = c;
        target[length + 1] = 0;
    }
}

} // namespace

// ---------------------------------------------------------- parsing

void AM_InterComMessage::parse(const char* text, int32_t size)
{
    // Message objects are used again for later texts, and appendChar relies on cleared buffers, so
    // everything is wiped even when text is null.
    addresseeCount = 0;
    std::memset(addressees, 0, sizeof addressees);
    std::memset(subject, 0, sizeof subject);
    std::memset(body, 0, sizeof body);
    if (!text)
        return;
    // Text ahead of the first marker counts as body.
    char* target = body;
    int32_t capacity = kTextBytes;
    bool inAddressees = false;
    // A ninth and later addressee is read into nothing.
    auto nextAddressee = [&]()
    {
        inAddressees = true;
        if (addresseeCount < kMaxAddressees)
        {
            target = addressees[addresseeCount++];
            capacity = kNameBytes;
        }
        else
        {
            target = nullptr;
        }
    };
    // Ends at size or at the first zero, whichever comes first. For example
    // "\@Osc,ViewMan\#Hi\+a,b" gives the addressees "Osc" and "ViewMan", the subject "Hi" and the
    // body "a,b".
    for (int32_t i = 0; i < size && text[i]; ++i)
    {
        const char c = text[i];
        // A backslash followed by none of the three marker characters falls through and is kept as
        // ordinary text, as is one in the last place.
        if (c == '\\' && i + 1 < size)
        {
            const char marker = text[i + 1];
            if (marker == '@')
            {
                nextAddressee();
                ++i;
                continue;
            }
            if (marker == '#' || marker == '+')
            {
                // Leaving the addressees makes commas plain characters again. A repeated marker
                // adds to the text already collected for its section.
                inAddressees = false;
                target = marker == '#' ? subject : body;
                capacity = marker == '#' ? kNameBytes : kTextBytes;
                ++i;
                continue;
            }
        }
        if (inAddressees && c == ',')
        {
            nextAddressee();
            continue;
        }
        appendChar(target, capacity, c);
    }
}

// ---------------------------------------------------------- the object

AM_STD::Mutex& AM_InterComObject::globalLock()
{
    // One lock serves all InterCom objects of the process; it is created on first use.
    static AM_STD::Mutex lock;
    return lock;
}

const char* AM_InterComObject::kindName(int32_t bit)
{
    return bit >= 0 && bit < kKindNameCount ? kKindNames[bit] : nullptr;
}

AM_InterComObject::AM_InterComObject(AM_ParaManOwner* owner, const char* name)
    : AM_AudioObject(owner, name), manager(owner)
{
    addKind(kKindBits);
    parameterCount = 3;
    channels = 0;
    // One block holds all slots; slot i starts at i * messageSize. Zeroing makes each slot an
    // empty string.
    ring = static_cast<char*>(AM_MALLOC(static_cast<size_t>(ringSize) * messageSize));
    std::memset(ring, 0, static_cast<size_t>(ringSize) * messageSize);
    descriptors[0] = AM_paramRow("iMSG", "intercom MSG", AM_ParamType::kTextBlock, 0.0f, 0.0f, 0.0f)
                         .withFlags(AM_ParamFlag::kAlwaysSet | AM_ParamFlag::kHidden |
                                    AM_ParamFlag::kReserved12 | AM_ParamFlag::kByteBlock);
    descriptors[1] =
        AM_paramRow("iMSGt", "MSG transmit", AM_ParamType::kTextBlock, 0.0f, 0.0f, 0.0f)
            .withFlags(AM_ParamFlag::kAlwaysSet | AM_ParamFlag::kHidden | AM_ParamFlag::kByteBlock);
    descriptors[2] =
        AM_paramRow("MSGqd", "messages queued", AM_ParamType::kMeter, 0.0f, 0.0f, 0.0f);
}

AM_InterComObject::~AM_InterComObject()
{
    if (ring)
        AM_FREE(ring);
    ring = nullptr;
}

int32_t AM_InterComObject::getStateSize()
{
    return 0;
}

int32_t AM_InterComObject::getParameterBlockSize()
{
    return 0;
}

ParamInfo* AM_InterComObject::getParameterInfo(int32_t localIndex)
{
    if (localIndex < 0 || localIndex > 2)
        return nullptr;
    ParamInfo& info = descriptors[localIndex];
    // The maximum is filled in on each request: the ring size for the meter, and for the two text
    // blocks the longest text without its zero.
    info.maxValue = static_cast<float>(localIndex == 2 ? ringSize : messageSize - 1);
    return &info;
}

void* AM_InterComObject::getParameterPointer(int32_t localIndex)
{
    // Only the meter can be read through a plain pointer. Texts go in through setParameterComplex
    // and come out through getParameterData.
    return localIndex == 2 ? &queued : nullptr;
}

void* AM_InterComObject::getParameterData(int32_t localIndex)
{
    // The count is also the meter "MSGqd", which the audio side reads.
    const float waiting = AM_Relaxed::loadFloat(&queued);
    // The count is a float, so half a message is the threshold between none and one.
    if (localIndex != 1 || !(waiting > 0.5f))
        return nullptr;
    // readIndex names the slot read last, so it moves on before the read. Each call therefore uses
    // up one message, oldest first, and callers hold globalLock as poll does.
    if (++readIndex >= ringSize)
        readIndex -= ringSize;
    AM_Relaxed::storeFloat(&queued, waiting - 1.0f < 0.0f ? 0.0f : waiting - 1.0f);
    // The pointer leads into the ring itself, and a later send may write over that slot, so the
    // text has to be copied while the lock is held.
    return ring + static_cast<size_t>(readIndex) * messageSize;
}

void AM_InterComObject::send(const char* addressees, const char* subject, const char* body)
{
    std::unique_lock<AM_STD::Mutex> guard(globalLock(), std::defer_lock);
    // The audio thread must not wait for a lock, so there the message is dropped when another
    // thread holds it. Other threads wait.
    if (AM_STD::onAudioThread())
    {
        if (!guard.try_lock())
        {
            AM_STD::log("ALERT! AM_InterComObject::send dropped \"%s\": the ring is busy",
                        subject ? subject : "");
            return;
        }
    }
    else
    {
        guard.lock();
    }
    if (++writeIndex >= ringSize)
        writeIndex -= ringSize;
    const float waiting = AM_Relaxed::loadFloat(&queued);
    // The ring counts as full with one slot spare, since equal indices stand for an empty ring.
    // With ringSize 4, readIndex 0 and writeIndex 3, three messages wait; the next goes into slot
    // 0 and readIndex moves to 1, giving up the oldest message.
    const bool full = waiting >= static_cast<float>(ringSize - 1);
    if (full && ++readIndex >= ringSize)
        readIndex -= ringSize;
    // Builds the marked form that AM_InterComMessage::parse takes apart; null arguments become
    // empty sections.
    AM_STD::sprintvN(ring + static_cast<size_t>(writeIndex) * messageSize,
                     static_cast<size_t>(messageSize), "\\@%s\\#%s\\+%s",
                     addressees ? addressees : "", subject ? subject : "", body ? body : "");
    // On a full ring one message was lost and one gained, so the count stays.
    if (!full)
        AM_Relaxed::storeFloat(&queued, waiting + 1.0f);
    else
        AM_STD::log("Too many messages queued");
}

void AM_InterComObject::setParameterComplex(int32_t localIndex, const void* data, uint32_t size)
{
    if (localIndex != 0 || !data)
        return;
    // A size of zero, or one as large as a slot or larger, is read as a whole slot; parsing stops
    // at the first zero anyway.
    const int32_t limit = size > 0 && size < static_cast<uint32_t>(messageSize)
                              ? static_cast<int32_t>(size)
                              : messageSize;
    deliver(static_cast<const char*>(data), limit);
}

void AM_InterComObject::deliver(const char* text, int32_t size)
{
    delivering.parse(text, size);
    // The broadcast below carries no text, so subject and body are held here while it runs. Both
    // point into delivering and are cleared before returning.
    currentSubject = delivering.subject;
    currentBody = delivering.body;
    if (delivering.addresseeCount == 0)
    {
        currentSubject = nullptr;
        currentBody = nullptr;
        return;
    }
    bool served[AM_InterComMessage::kMaxAddressees] = {};
    uint32_t mask = 0;
    for (int32_t a = 0; a < delivering.addresseeCount; ++a)
    {
        for (int32_t bit = 0; bit < kKindNameCount; ++bit)
        {
            if (std::strcmp(delivering.addressees[a], kKindNames[bit]) == 0)
            {
                // Kinds are gathered into one mask, so naming several kinds, or one twice, still
                // makes a single broadcast.
                mask |= 1u << bit;
                served[a] = true;
            }
        }
    }
    if (mask != 0)
        sendMessage(mask, AM_Msg::kInterCom, 0, nullptr);
    for (int32_t a = 0; a < delivering.addresseeCount; ++a)
    {
        // Kind names take precedence: an addressee that matched one is not looked up as a module.
        if (served[a])
            continue;
        const char* name = delivering.addressees[a];
        AM_AudioObject* module = manager ? manager->findModuleObject(name) : nullptr;
        // "Preferences" is tried only when no module has that name. If the manager does not accept
        // the message, it is logged as not found.
        if (module)
            module->receiveInterComMessage(currentSubject, currentBody);
        else if (!(std::strcmp(name, "Preferences") == 0 && manager &&
                   manager->receivePreferencesMessage(currentSubject, currentBody, this)))
            AM_STD::log(
                "AM_InterComObject::setParameterComplex addressee not found for name: \"%s\"",
                name);
    }
    currentSubject = nullptr;
    currentBody = nullptr;
}

// ---------------------------------------------------------- the poller

int32_t AM_InterComPoller::poll(AM_ParaMan& manager, AM_InterComReceiver& receiver)
{
    const ParamInfo* table = manager.getParamsInfo();
    AM_ParaManOwner* owner = manager.getManager();
    int32_t queuedId = -1;
    int32_t transmitId = -1;
    // Without a table or an owner the loop does not run and both ids stay -1, which leads to the
    // error return below.
    for (int32_t id = 0; table && owner && id < manager.getNumParams(); ++id)
    {
        const AM_ModuleInfo* entry = owner->getModuleInfo(table[id].moduleIndex);
        if (!entry || std::strcmp(entry->shortName, "iCom") != 0)
            continue;
        if (std::strcmp(table[id].shortName, "MSGqd") == 0)
            queuedId = id;
        else if (std::strcmp(table[id].shortName, "iMSGt") == 0)
            transmitId = id;
    }
    AM_AudioObject* module =
        transmitId >= 0 ? manager.getModule(table[transmitId].moduleIndex) : nullptr;
    if (queuedId < 0 || !module)
    {
        AM_STD::log("CAN'T FIND iCom:iMSG");
        // -1 means the InterCom parameters were not found, as against 0 for no message waiting.
        return -1;
    }
    int32_t taken = 0;
    {
        // The lock covers only the copying. Receivers run after it is released, so a slow one does
        // not hold up senders or make the audio thread drop messages.
        std::lock_guard<AM_STD::Mutex> guard(AM_InterComObject::globalLock());
        queuedSeen = manager.getParameterValue(queuedId, false);
        // The limit keeps taken within one ring's worth of texts, however many the count claims.
        while (taken < AM_InterComObject::kRingSize)
        {
            const char* text =
                static_cast<const char*>(module->getParameterData(table[transmitId].localIndex));
            if (!text)
                break;
            AM_STD::sprintv(texts[taken++], "%s", text);
        }
    }
    for (int32_t k = 0; k < taken; ++k)
    {
        parsed.parse(texts[k], AM_InterComObject::kMessageSize);
        // The same parsed object is filled again for the next text, so a receiver that needs the
        // message later must copy it.
        receiver.receiveCom(parsed);
    }
    return taken;
}

int32_t AM_InterComPoller::poll(AM_ParaMan& manager,
                                const std::function<void(const AM_InterComMessage&)>& hand)
{
    class Handing final : public AM_InterComReceiver
    {
    public:
        explicit Handing(const std::function<void(const AM_InterComMessage&)>& hand) : hand(hand) {}
        void receiveCom(const AM_InterComMessage& message) override { hand(message); }

    private:
        // A reference is enough, because the receiver lives only for the one poll call made below.
        const std::function<void(const AM_InterComMessage&)>& hand;
    };
    Handing receiver(hand);
    return poll(manager, receiver);
}
