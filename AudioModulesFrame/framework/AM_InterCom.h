// The InterCom: short text messages "\@addressees\#subject\+body" between the
// audio side and the editor. AM_InterComObject queues messages for the
// editor in a ring of 64 slots of 512 bytes and delivers the messages that
// the editor sets as its "iMSG" data block to the addressed objects: by kind
// name, by module name, or to the instance's audio preferences.
// AM_InterComPoller is the editor side's reader of the ring.
//
// Threads: send runs on the audio side's threads and takes the process-wide
// InterCom lock (on the audio thread only when it is free at once); the
// ring is drained on the user-interface thread under the same lock;
// delivery runs on the thread that sets "iMSG" and takes no lock.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"

#include <cstdint>
#include <functional>
#include <mutex>

class AM_ParaMan;
class AM_ParaManOwner;

// A parsed message. Addressees and subject hold at most 31 characters, the
// body at most 511; addressees after the eighth are ignored.
struct AM_InterComMessage
{
    static constexpr int32_t kMaxAddressees = 8;
    static constexpr int32_t kNameBytes = 32;
    static constexpr int32_t kTextBytes = 512;

    int32_t addresseeCount = 0;
    char addressees[kMaxAddressees][kNameBytes] = {};
    char subject[kNameBytes] = {};
    char body[kTextBytes] = {};

    // Reads at most size characters of text (up to a zero character): "\@"
    // starts an addressee, "\#" the subject, "\+" the body; a ',' among the
    // addressees starts the next one; a backslash before any other
    // character is kept. Text before any marker belongs to the body.
    void parse(const char* text, int32_t size);
};

class AM_InterComObject : public AM_AudioObject, public AM_InterComSender
{
public:
    static constexpr int32_t kRingSize = 64;
    static constexpr int32_t kMessageSize = 512;
    static constexpr int32_t kKindNameCount = 16;
    static constexpr uint32_t kKindBits = AM_Kind::kAudioProxy | AM_Kind::kMetaProcess;

    // Thread: the engaging thread. The ring is a tracked allocation.
    AM_InterComObject(AM_ParaManOwner* owner, const char* name);
    ~AM_InterComObject() override;

    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    // "iMSG", "iMSGt" and "MSGqd", with their maxima written in.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    // The queued count for parameter 2; null for the others.
    void* getParameterPointer(int32_t localIndex) override;
    // Thread: user interface, holding globalLock(). For parameter 1 takes
    // the next unread message out of the ring; null when none is unread and
    // for other parameters.
    void* getParameterData(int32_t localIndex) override;
    // Thread: the thread that sets "iMSG". Delivers the message text of
    // parameter 0; other parameters are ignored.
    void setParameterComplex(int32_t localIndex, const void* data, uint32_t size) override;

    // The message being delivered, else null.
    const char* getCurrentSubject() const override { return currentSubject; }
    const char* getCurrentBody() const override { return currentBody; }

    // Thread: any. Queues one message for the editor; a full ring drops its
    // oldest unread message with "Too many messages queued". A text longer
    // than 511 characters is cut. On the audio thread a message is dropped
    // (with a log line) when the lock is busy.
    virtual void send(const char* addressees, const char* subject, const char* body);

    float getQueued() const { return AM_Relaxed::loadFloat(&queued); }
    // The lock shared by every instance's ring.
    static AM_STD::Mutex& globalLock();
    // The kind name of bit n (0 to 15), or null.
    static const char* kindName(int32_t bit);

private:
    void deliver(const char* text, int32_t size);

    float queued = 0.0f;
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    int32_t ringSize = kRingSize;
    int32_t messageSize = kMessageSize;
    char* ring = nullptr;
    const char* currentSubject = nullptr;
    const char* currentBody = nullptr;
    AM_ParaManOwner* manager = nullptr;
    ParamInfo descriptors[3];
    AM_InterComMessage delivering;
};

// Receives the messages that a poll takes out of a ring.
class AM_InterComReceiver
{
public:
    virtual ~AM_InterComReceiver() = default;
    virtual void receiveCom(const AM_InterComMessage& message) = 0;
};

// The editor side's reader of one instance's ring.
class AM_InterComPoller
{
public:
    // Thread: user interface. Under the global InterCom lock reads "MSGqd"
    // and takes every unread message through "iMSGt" of the instance's
    // "iCom" module; after releasing the lock parses each and hands it to
    // receiver. Returns the number of messages taken, or -1 (logging "CAN'T
    // FIND iCom:iMSG") when the instance has no InterCom parameters.
    int32_t poll(AM_ParaMan& manager, AM_InterComReceiver& receiver);
    // As above, handing each message to hand (an editor that hands every
    // message to each of its instance's open views).
    int32_t poll(AM_ParaMan& manager, const std::function<void(const AM_InterComMessage&)>& hand);
    // "MSGqd" as the last poll read it.
    float lastQueued() const { return queuedSeen; }

private:
    float queuedSeen = 0.0f;
    char texts[AM_InterComObject::kRingSize][AM_InterComObject::kMessageSize] = {};
    AM_InterComMessage parsed;
};
