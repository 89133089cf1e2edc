// The InterCom: the ring of messages for the editor, message parsing, the
// delivery of editor messages by kind name, module name and "Preferences",
// the editor side's poller, and the flood probe end to end.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "ParamTestPatch.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::ParamTestOwner;
using qxr_test::RecordingModule;

// Matches may overlap, because each search resumes one character after the last hit: "aa" is found
// twice in "aaa". An empty part would match at every position and once more at the end, so callers
// pass a real phrase.
int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Reads the oldest unread message and takes it out of the ring. The result is null once nothing is
// unread, so a std::string may be built from it only while messages remain.
const char* take(AM_InterComObject& interCom)
{
    return static_cast<const char*>(interCom.getParameterData(1));
}

TEST(InterComRing, SendQueuesTheFormattedMessage)
{
    ParamTestOwner owner;
    owner.engage();
    const int32_t queued = owner.idOf("iCom", "MSGqd");
    owner.interCom->send("ViewMan", "COM_AUDIO_PREF_STATE_REPORT", "Oversampling:2x");
    // MSGqd shows the unread count as a parameter: 1 after the send, and 0 again once take has
    // read the message.
    EXPECT_EQ(owner.value(queued), 1.0f);
    EXPECT_STREQ(take(*owner.interCom),
                 "\\@ViewMan\\#COM_AUDIO_PREF_STATE_REPORT\\+Oversampling:2x");
    EXPECT_EQ(owner.value(queued), 0.0f);
    // The range ends at 64, while a full ring holds 63 unread messages.
    EXPECT_EQ(owner.info(queued).maxValue, 64.0f);
    // 511 is also the longest text that a slot gives back, so the two limits must change together.
    EXPECT_EQ(owner.info(owner.idOf("iCom", "iMSG")).maxValue, 511.0f);
    EXPECT_EQ(owner.info(owner.idOf("iCom", "iMSGt")).flags, 0x8000180u);
}

TEST(InterComRing, MessagesAreReadInOrderUntilNone)
{
    // The ring works with a null owner, so the ring can be tested without a patch around it.
    AM_InterComObject interCom(nullptr, "iCom");
    EXPECT_EQ(take(interCom), nullptr);
    for (const char* body : {"one", "two", "three"})
        interCom.send("ViewMan", "S", body);
    EXPECT_STREQ(take(interCom), "\\@ViewMan\\#S\\+one");
    EXPECT_STREQ(take(interCom), "\\@ViewMan\\#S\\+two");
    EXPECT_STREQ(take(interCom), "\\@ViewMan\\#S\\+three");
    EXPECT_EQ(take(interCom), nullptr);
    EXPECT_EQ(interCom.getQueued(), 0.0f);
    EXPECT_EQ(interCom.getParameterData(0), nullptr);
    EXPECT_EQ(interCom.getParameterData(2), nullptr);
}

TEST(InterComRing, AFullRingKeepsTheLastSixtyThreeMessages)
{
    AM_InterComObject interCom(nullptr, "iCom");
    LogCapture log;
    // The 64th send is the first to find the ring full. From there each send logs one line and
    // pushes out the oldest message, so 70 sends log seven times and lose messages 1 to 7.
    for (int n = 1; n <= 70; ++n)
        interCom.send("ViewMan", "S", std::to_string(n).c_str());
    EXPECT_EQ(interCom.getQueued(), 63.0f);
    EXPECT_EQ(countOf(log.text(), "Too many messages queued"), 7);
    // Reading 8 to 70 checks that exactly 63 messages survive and that the overwriting leaves
    // their order intact.
    for (int n = 8; n <= 70; ++n)
        EXPECT_EQ(std::string(take(interCom)), "\\@ViewMan\\#S\\+" + std::to_string(n));
    EXPECT_EQ(take(interCom), nullptr);
}

TEST(InterComRing, FloodProbeLeavesSixtyThreeUnreadAndLogsSeven)
{
    // The same flood runs in a process of its own. Its count goes to standard output and its log
    // to standard error, so each can be checked separately.
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/intercom_flood_probe", {"70"}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "unread 63\n");
    EXPECT_EQ(countOf(result.err, "Too many messages queued"), 7);
}

TEST(InterComRing, LongTextsAreCutToTheSlot)
{
    AM_InterComObject interCom(nullptr, "iCom");
    // The markers, addressee and subject take 14 characters, so 497 of the 600 body characters fit
    // into the 511 that come back.
    const std::string body(600, 'b');
    interCom.send("ViewMan", "S", body.c_str());
    // A null addressee, subject or body counts as an empty text, which leaves just the three
    // markers.
    interCom.send(nullptr, nullptr, nullptr);
    const std::string first = take(interCom);
    EXPECT_EQ(first.size(), 511u);
    EXPECT_EQ(first.rfind("\\@ViewMan\\#S\\+bbb", 0), 0u);
    EXPECT_STREQ(take(interCom), "\\@\\#\\+");
}

// Another thread holds the global lock for as long as the send runs. If the send waited for it,
// stage would not reach 2, the holder would not let go, and the test would hang rather than fail.
TEST(InterComRing, AnAudioThreadSendNeverWaitsForTheLock)
{
    AM_InterComObject interCom(nullptr, "iCom");
    // 1 says that the editor thread holds the lock, and 2 tells it to let go.
    std::atomic<int> stage{0};
    std::thread editor(
        [&]()
        {
            std::lock_guard<AM_STD::Mutex> guard(AM_InterComObject::globalLock());
            stage.store(1, std::memory_order_release);
            while (stage.load(std::memory_order_acquire) != 2)
                std::this_thread::yield();
        });
    // Without this wait the send could run before the lock is taken and would then succeed.
    while (stage.load(std::memory_order_acquire) != 1)
        std::this_thread::yield();
    LogCapture log;
    {
        AM_STD::AudioThreadScope audio;
        interCom.send("ViewMan", "LATENCY", "64");
    }
    stage.store(2, std::memory_order_release);
    editor.join();
    // A line logged on a marked audio thread goes through the log queue, so it is drained before
    // the capture is searched.
    AM_STD::drainLogQueue();
    EXPECT_EQ(interCom.getQueued(), 0.0f);
    EXPECT_TRUE(
        log.contains("ALERT! AM_InterComObject::send dropped \"LATENCY\": the ring is busy"));
    {
        // With the lock free the same send gets through, which shows that the busy lock caused the
        // drop and not the audio mark.
        AM_STD::AudioThreadScope audio;
        interCom.send("ViewMan", "LATENCY", "64");
    }
    EXPECT_EQ(interCom.getQueued(), 1.0f);
}

// ------------------------------------------------------------ parsing

TEST(InterComParsing, MarkersSplitAddresseesSubjectAndBody)
{
    const std::string longName(40, 'n');
    const std::string longBody(700, 'x');
    // Commas split names in the addressee part but are plain text in the body, and a second
    // addressee marker adds to the list. A backslash that starts no marker is kept, and text
    // before the first marker joins the front of the body. The limits are 8 addressees, 31
    // characters for a name or subject and 511 for the body, so ten names leave "1" to "8".
    const struct
    {
        std::string text;
        std::vector<std::string> addressees;
        std::string subject;
        std::string body;
    } cases[] = {
        {"\\@AudioMan,Preferences\\#COM_SET\\+key:value",
         {"AudioMan", "Preferences"},
         "COM_SET",
         "key:value"},
        {"\\@a\\@b\\#s\\+b,c", {"a", "b"}, "s", "b,c"},
        {"\\@a\\#s\\+C:\\dir\\file \\", {"a"}, "s", "C:\\dir\\file \\"},
        {"early\\@a\\#s\\+late", {"a"}, "s", "earlylate"},
        {"no markers at all", {}, "", "no markers at all"},
        {"\\@1,2,3,4,5,6,7,8,9,10\\#s\\+b", {"1", "2", "3", "4", "5", "6", "7", "8"}, "s", "b"},
        {"\\@" + longName + "\\#" + longName + "\\+" + longBody,
         {longName.substr(0, 31)},
         longName.substr(0, 31),
         longBody.substr(0, 511)},
    };
    for (const auto& c : cases)
    {
        AM_InterComMessage message;
        // The length handed to parse includes the terminating zero, hence the + 1.
        message.parse(c.text.c_str(), static_cast<int32_t>(c.text.size() + 1));
        // The count must match before the loop below may index both lists.
        ASSERT_EQ(message.addresseeCount, static_cast<int32_t>(c.addressees.size())) << c.text;
        for (size_t a = 0; a < c.addressees.size(); ++a)
            EXPECT_EQ(message.addressees[a], c.addressees[a]) << c.text;
        EXPECT_EQ(message.subject, c.subject) << c.text;
        EXPECT_EQ(message.body, c.body) << c.text;
    }
}

// ----------------------------------------------------------- delivery

// An object of the audio manager's kind that records message 8.
struct KindListener : AM_Object
{
    // Delivery by kind name looks at these bits, so they are set before the object is given a
    // host.
    explicit KindListener(uint32_t bits) { kind = bits; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        // The texts are copied at once, because the sender's current subject and body are null
        // again after the delivery. A sender of another type gives a null cast and is not
        // recorded.
        if (message == AM_Msg::kInterCom)
            if (auto* interCom = dynamic_cast<AM_InterComSender*>(sender))
                received.push_back(std::string(interCom->getCurrentSubject()) + "|" +
                                   interCom->getCurrentBody());
        // The base class gets each message too, recorded or not.
        AM_Object::receiveMessage(sender, message, argument, pointer);
    }
    std::vector<std::string> received;
};

// A patch with two recording modules and a listener of the audio manager's kind, so one text can
// be checked against receivers found by module name, by kind and by "Preferences".
struct DeliveryPatch
{
    DeliveryPatch()
    {
        // A module answers to either side of the colon: the tests reach this one as "Recorder" and
        // the next one as "Two".
        first = new RecordingModule(&owner, "Rec: Recorder", {});
        second = new RecordingModule(&owner, "Two: Second", {});
        owner.addToMainLoop(first);
        owner.addToMainLoop(second);
        owner.engage();
        audioMan.setHost(&owner.host);
    }
    // Members are destroyed in reverse order, so audioMan goes before owner. It leaves the host
    // first, while both still exist.
    ~DeliveryPatch() { audioMan.setHost(nullptr); }
    // Sets the iMSG parameter to the text, which makes the InterCom parse and deliver it within
    // the call.
    void deliver(const std::string& text)
    {
        owner.paraMan->setParameterValueComplex(owner.idOf("iCom", "iMSG"), text.c_str(), 0);
    }

    ParamTestOwner owner;
    RecordingModule* first = nullptr;
    RecordingModule* second = nullptr;
    KindListener audioMan{AM_Kind::kAudioMan};
};

TEST(InterComDelivery, KindNamesAndPreferencesGetTheMessage)
{
    DeliveryPatch patch;
    patch.deliver("\\@AudioMan,Preferences\\#COM_SET_AUDIO_PREF\\+Oversampling:4x");
    EXPECT_EQ(patch.audioMan.received,
              (std::vector<std::string>{"COM_SET_AUDIO_PREF|Oversampling:4x"}));
    EXPECT_EQ(patch.owner.preferenceMessages,
              (std::vector<std::string>{"COM_SET_AUDIO_PREF|Oversampling:4x"}));
    EXPECT_TRUE(patch.first->interComMessages.empty());
    // The subject and body can be read only while a delivery is running.
    EXPECT_EQ(patch.owner.interCom->getCurrentSubject(), nullptr);
    EXPECT_EQ(patch.owner.interCom->getCurrentBody(), nullptr);
}

TEST(InterComDelivery, AudioObjectReachesEveryAudioObjectButTheInterCom)
{
    DeliveryPatch patch;
    // Counts the messages that the InterCom would deliver to itself.
    struct Spy : AM_InterComObject
    {
        using AM_InterComObject::AM_InterComObject;
        void receiveInterComMessage(const char*, const char*) override { ++calls; }
        int calls = 0;
    };
    patch.deliver("\\@AudioObject\\#ping\\+1");
    EXPECT_EQ(patch.first->interComMessages, (std::vector<std::string>{"ping|1"}));
    EXPECT_EQ(patch.second->interComMessages, (std::vector<std::string>{"ping|1"}));
    EXPECT_TRUE(patch.audioMan.received.empty());
    Spy spy(&patch.owner, "iCom2");
    spy.setHost(&patch.owner.host);
    // An array rather than a pointer, so that sizeof below counts the text with its terminating
    // zero.
    const char text[] = "\\@AudioObject\\#ping\\+2";
    spy.setParameterComplex(0, text, sizeof text);
    // The spy is destroyed before the patch, so it must leave the host while it is still whole.
    spy.setHost(nullptr);
    EXPECT_EQ(spy.calls, 0);
    // The modules did get the second ping, so the spy's zero calls mean it was left out, not that
    // nothing was sent.
    EXPECT_EQ(patch.first->interComMessages.back(), "ping|2");
}

TEST(InterComDelivery, ModulesAreFoundByNameAndUnknownNamesAreLogged)
{
    DeliveryPatch patch;
    // Without preferences the name "Preferences" is looked up in vain and logged like any unknown
    // name. "Nope" does not stop the delivery to "Two" after it.
    patch.owner.hasPreferences = false;
    LogCapture log;
    patch.deliver("\\@Recorder,Nope,Two,Preferences\\#hello\\+there");
    EXPECT_EQ(patch.first->interComMessages, (std::vector<std::string>{"hello|there"}));
    EXPECT_EQ(patch.second->interComMessages, (std::vector<std::string>{"hello|there"}));
    EXPECT_TRUE(log.contains(
        "AM_InterComObject::setParameterComplex addressee not found for name: \"Nope\""));
    EXPECT_TRUE(log.contains(
        "AM_InterComObject::setParameterComplex addressee not found for name: \"Preferences\""));
}

TEST(InterComDelivery, ATextWithoutAddresseesIsNotDelivered)
{
    DeliveryPatch patch;
    // This text has a subject and body but no addressee, and the next is empty. Neither reaches a
    // receiver or leaves a current subject behind.
    patch.deliver("\\#hello\\+there");
    patch.deliver("");
    EXPECT_TRUE(patch.first->interComMessages.empty());
    EXPECT_TRUE(patch.owner.preferenceMessages.empty());
    EXPECT_EQ(patch.owner.interCom->getCurrentSubject(), nullptr);
}

TEST(InterComDelivery, TheCoreModuleTakesLockMessages)
{
    DeliveryPatch patch;
    const int32_t id = patch.owner.coreId(AM_Core::kSwing);
    // The body carries the parameter id in decimal, and the Core module answers by setting the
    // locked flag of that parameter.
    patch.deliver("\\@Core\\#lock Parameter\\+" + std::to_string(id));
    EXPECT_TRUE(patch.owner.info(id).flags & AM_ParamFlag::kLocked);
}

// -------------------------------------------------------------- poller

struct CollectingReceiver : AM_InterComReceiver
{
    void receiveCom(const AM_InterComMessage& message) override
    {
        std::string text;
        // A comma follows each name, the last one too, so a single addressee reads
        // "ViewMan,|PRESET_CHANGED|pad.qxp".
        for (int32_t a = 0; a < message.addresseeCount; ++a)
            text += std::string(message.addressees[a]) + ",";
        received.push_back(text + "|" + message.subject + "|" + message.body);
    }
    std::vector<std::string> received;
};

TEST(InterComPoller, TakesEveryUnreadMessageAndHandsItOnParsed)
{
    ParamTestOwner owner;
    owner.engage();
    owner.interCom->send("ViewMan", "PRESET_CHANGED", "pad.qxp");
    owner.interCom->send("MidiLearnPane,MidiAssignMenu", "MIDI_ASSIGN_MAP_CHANGED", "3");
    auto poller = std::make_unique<AM_InterComPoller>();
    CollectingReceiver receiver;
    EXPECT_EQ(poller->poll(*owner.paraMan, receiver), 2);
    // lastQueued keeps the count that the poll found, although the ring is empty by now.
    EXPECT_EQ(poller->lastQueued(), 2.0f);
    EXPECT_EQ(receiver.received, (std::vector<std::string>{
                                     "ViewMan,|PRESET_CHANGED|pad.qxp",
                                     "MidiLearnPane,MidiAssignMenu,|MIDI_ASSIGN_MAP_CHANGED|3"}));
    EXPECT_EQ(poller->poll(*owner.paraMan, receiver), 0);
    EXPECT_EQ(owner.interCom->getQueued(), 0.0f);
}

TEST(InterComPoller, AnInstanceWithoutInterComIsReported)
{
    ParamTestOwner owner;
    auto poller = std::make_unique<AM_InterComPoller>();
    CollectingReceiver receiver;
    LogCapture log;
    // The owner is not engaged, so iMSG cannot be found. The answer -1 keeps this case apart from
    // 0, which means that no message was waiting.
    EXPECT_EQ(poller->poll(*owner.paraMan, receiver), -1);
    EXPECT_TRUE(log.contains("CAN'T FIND iCom:iMSG"));
}

} // namespace
