// The AAX parameters object: EffectInit, automation, coefficients, field
// data, notifications and the engine callback, against a fake audio manager.
#include "AaxRig.h"

#include "AM_AAX/AM_AAX_EffectGUI_Win.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"

#include "support/LogCapture.h"

namespace
{

using aax_test::AaxFixture;
using aax_test::FakeAudioMan;
using aax_test::plug;

// Tests using this fixture share three objects from AaxFixture: the parameters object under test,
// the fake engine behind it and the recording controller in front of it. A test acts on one side
// and reads the effect on the others.
class AaxParameters : public AaxFixture
{
protected:
    // Looks up the host-facing parameter, which holds its own copy of the value apart from the
    // engine's. The result is null for an identifier that was not registered, so tests that expect
    // a parameter to be missing can compare with it.
    AAX_IParameter* parameter(const char* id)
    {
        return parameters->ParameterManager().GetParameterByID(id);
    }
};

// The bypass belongs to the AAX face and not to the engine's published list, so it is looked up by
// its position, 0, and has a word for an identifier where the others have a hex number.
TEST_F(AaxParameters, EffectInitCreatesTheMasterBypassFirst)
{
    AAX_IParameter* bypass = parameters->ParameterManager().GetParameter(0);
    ASSERT_NE(bypass, nullptr);
    EXPECT_STREQ(bypass->Identifier().Get(), "MasterBypassID");
    EXPECT_STREQ(bypass->Name().Get(), "Master Bypass");
    EXPECT_EQ(bypass->GetNumberOfSteps(), 2u);
    EXPECT_EQ(bypass->GetType(), AAX_eParameterType_Discrete);
    EXPECT_TRUE(bypass->Automatable());
    // Starting from true makes the check below fail if the getter reports success without writing
    // the value.
    bool on = true;
    ASSERT_TRUE(bypass->GetValueAsBool(&on));
    EXPECT_FALSE(on);
    // The text tells the state: "off" while the instrument plays.
    AAX_CString text;
    ASSERT_TRUE(bypass->GetValueString(&text));
    EXPECT_STREQ(text.Get(), "off");
    bypass->SetValueWithBool(true);
    bypass->GetValueString(&text);
    EXPECT_STREQ(text.Get(), "on");
    // Packet field 0 is the context's bypass field. GenerateCoefficients posts to that same field,
    // so the two must stay in agreement.
    EXPECT_EQ(parameters->PacketDispatcher().GetPacketField("MasterBypassID"), 0);
}

TEST_F(AaxParameters, EffectInitEngagesBeforeNamingTheHost)
{
    // The whole list is compared, so an additional call fails the test as much as a wrong order
    // does.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"api:AAX", "engage", "host:Pro Tools"}));
    EXPECT_STREQ(fake->getHostName(), "Pro Tools");
    // The host hears of the latency exactly once during setup, and the delay lines below are set
    // to the same 64 samples.
    EXPECT_EQ(controller.latencies, std::vector<int32_t>{64});
    ASSERT_NE(parameters->getInputDelay(0), nullptr);
    ASSERT_NE(parameters->getInputDelay(1), nullptr);
    // The parameters object has delay lines for inputs 0 and 1 only and answers null beyond them.
    // The engine's own lines are a separate set that reaches at least to index 15.
    EXPECT_EQ(parameters->getInputDelay(2), nullptr);
    EXPECT_EQ(parameters->getInputDelay(0)->getCapacity(), 4096);
    EXPECT_EQ(parameters->getInputDelay(0)->getLength(), 64);
    ASSERT_NE(fake->getInputDelay(15), nullptr);
    EXPECT_EQ(fake->getInputDelay(15)->getCapacity(), 4096);
    EXPECT_EQ(parameters->getCreationTime(), 1'000'950);
}

TEST_F(AaxParameters, PublishesNonMeterParametersUnderHexIdentifiers)
{
    // The bypass plus 32 published parameters minus the meter (published 2).
    EXPECT_EQ(parameters->ParameterManager().NumParameters(), 32);
    // Leaving out the meter makes a gap and does not renumber what follows: published parameter 31
    // is still "1f" and not "1e". Closing the gap would make hosts' stored automation address the
    // wrong parameters.
    EXPECT_EQ(parameter("2"), nullptr);
    struct Row
    {
        const char* id;
        uint32_t steps;
        AAX_EParameterType type;
        const char* display;
    };
    // The rows cover both kinds: continuous parameters with fine steps and discrete ones with few.
    // The displayed text has two decimals even for a discrete parameter, whose value can also be
    // read as an integer, as checked for "1" below.
    const Row rows[] = {
        {"0", 100, AAX_eParameterType_Continuous, "0.25"},
        {"1", 3, AAX_eParameterType_Discrete, "2.00"},
        {"4", 10, AAX_eParameterType_Discrete, "0.00"},
        {"1f", 200, AAX_eParameterType_Continuous, "-1.00"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.id);
        AAX_IParameter* p = parameter(row.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetNumberOfSteps(), row.steps);
        EXPECT_EQ(p->GetType(), row.type);
        AAX_CString text;
        p->GetValueString(&text);
        EXPECT_STREQ(text.Get(), row.display);
    }
    EXPECT_STREQ(parameter("1f")->Name().Get(), "Param 31");
    int32_t integer = 0;
    EXPECT_TRUE(parameter("1")->GetValueAsInt32(&integer));
    EXPECT_EQ(integer, 2);
    // The identifier is lower-case hex without padding or prefix: 31 gives "1f", and 256 gives
    // "100".
    EXPECT_STREQ(AM_AAX_Parameters::paramIdToString(31), "1f");
    EXPECT_STREQ(AM_AAX_Parameters::paramIdToString(0), "0");
    EXPECT_STREQ(AM_AAX_Parameters::paramIdToString(256), "100");
}

TEST_F(AaxParameters, AutomationReachesThePublishedParameterByItsHexIdentifier)
{
    // The host sends values from 0 to 1, and the engine gets them stretched over the parameter's
    // range: 0.75 becomes -1 + 0.75 x 2 = 0.5, and 0.25 becomes -0.5. The second call uses the
    // upper-case spelling and must reach the same parameter.
    EXPECT_EQ(parameters->UpdateParameterNormalizedValue("1f", 0.75, 0), AAX_SUCCESS);
    EXPECT_EQ(parameters->UpdateParameterNormalizedValue("1F", 0.25, 0), AAX_SUCCESS);
    // The engine takes the values in the parameter's range of -1 .. 1.
    ASSERT_EQ(fake->sets.size(), 2u);
    for (const auto& set : fake->sets)
    {
        EXPECT_EQ(set.index, 31);
        EXPECT_TRUE(set.published);
    }
    EXPECT_FLOAT_EQ(fake->sets[0].value, 0.5f);
    EXPECT_FLOAT_EQ(fake->sets[1].value, -0.5f);
    // The host-facing copy follows as well and holds the last normalized value, not the engine's
    // -0.5.
    EXPECT_NEAR(parameter("1f")->GetNormalizedValue(), 0.25, 1e-6);
    EXPECT_EQ(parameters->getChangeCount(), 2);
    int32_t changes = 0;
    parameters->GetNumberOfChanges(&changes);
    EXPECT_EQ(changes, 2);
    // "2" is the meter that was not published, and "20" is hex for 32, one past the last
    // parameter. The empty string must be refused although parseParamId reads it as 0, or it would
    // move parameter 0.
    for (const char* unknown : {"nope", "2", "20", "", "MasterBypass"})
        EXPECT_EQ(parameters->UpdateParameterNormalizedValue(unknown, 0.5, 0),
                  AAX_ERROR_INVALID_PARAMETER_ID)
            << unknown;
    EXPECT_EQ(parameters->UpdateParameterNormalizedValue(nullptr, 0.5, 0),
              AAX_ERROR_INVALID_PARAMETER_ID);
    // Refused updates leave the change count alone.
    EXPECT_EQ(parameters->getChangeCount(), 2);
}

// A host that writes an identifier in upper case reaches the parameter in
// every entry that takes one, not only in automation, and the requests it
// gets back name the parameter as it was published.
TEST_F(AaxParameters, EveryEntryFindsAParameterByItsIdentifierInUpperCase)
{
    // Gives the parameter a known value, so that the read through "1F" proves it found this one.
    ASSERT_EQ(parameters->UpdateParameterNormalizedValue("1f", 0.75, 0), AAX_SUCCESS);
    double value = 0.0;
    EXPECT_EQ(parameters->GetParameterNormalizedValue("1F", &value), AAX_SUCCESS);
    EXPECT_NEAR(value, 0.75, 1e-6);
    // While the host automates, these three calls turn into requests to its automation delegate.
    // The requests carry the published spelling "1f", whichever spelling came in.
    EXPECT_EQ(parameters->TouchParameter("1F"), AAX_SUCCESS);
    EXPECT_EQ(parameters->SetParameterNormalizedValue("1F", 0.25), AAX_SUCCESS);
    EXPECT_EQ(parameters->ReleaseParameter("1F"), AAX_SUCCESS);
    EXPECT_EQ(controller.automation.calls,
              (std::vector<std::string>{"TouchParameter 1f", "SetParameterNormalizedValue 1f 0.25",
                                        "ReleaseParameter 1f"}));
    // Without the host's automation the value is applied at once.
    controller.automates = false;
    EXPECT_EQ(parameters->SetParameterNormalizedValue("1F", 0.5), AAX_SUCCESS);
    EXPECT_NEAR(parameter("1f")->GetNormalizedValue(), 0.5, 1e-6);
    ASSERT_FALSE(fake->sets.empty());
    EXPECT_EQ(fake->sets.back().index, 31);
    // "MasterBypassid" differs from the real identifier only in case and is still refused: the
    // tolerance applies to hex identifiers and not to the bypass's name.
    for (const char* unknown : {"nope", "2", "20", "MasterBypassid"})
    {
        EXPECT_EQ(parameters->GetParameterNormalizedValue(unknown, &value),
                  AAX_ERROR_INVALID_PARAMETER_ID)
            << unknown;
        EXPECT_EQ(parameters->SetParameterNormalizedValue(unknown, 0.5),
                  AAX_ERROR_INVALID_PARAMETER_ID)
            << unknown;
        EXPECT_EQ(parameters->TouchParameter(unknown), AAX_ERROR_INVALID_PARAMETER_ID) << unknown;
        EXPECT_EQ(parameters->ReleaseParameter(unknown), AAX_ERROR_INVALID_PARAMETER_ID) << unknown;
    }
}

TEST_F(AaxParameters, ReadsHexIdentifiersInEitherCase)
{
    // Reading stops at the first character that is not a hex digit, so "12x" gives 0x12 = 18. Text
    // without a leading digit gives 0, the same as a genuine "0", so a result of 0 does not prove
    // that the identifier was valid.
    const std::pair<const char*, int32_t> rows[] = {
        {"1f", 31}, {"1F", 31}, {"A", 10}, {"ff", 255}, {"", 0}, {"zz", 0}, {"12x", 18}, {"0", 0}};
    for (const auto& [text, value] : rows)
        EXPECT_EQ(AM_AAX_Parameters::parseParamId(text), value) << text;
}

TEST_F(AaxParameters, ParametersThatChangeOthersRefreshEveryHostParameter)
{
    qxr_test::LogCapture log;
    // The engine's values change here without a callback, so the host-facing copies are out of
    // date until something refreshes them.
    fake->values[0] = 0.5f;
    fake->values[1] = 3.4f;
    // Parameter 3 is one that changes others, so setting it makes the object read the engine's
    // values again. The copy of parameter 1, a discrete one, rounds 3.4 to 3.
    parameters->UpdateParameterNormalizedValue("3", 0.5, 0);
    EXPECT_TRUE(log.contains("AM_AAX_Parameters::UpdateParametersInHost()"));
    EXPECT_TRUE(log.contains("/ AM_AAX_Parameters::UpdateParametersInHost()"));
    float value = 0.0f;
    EXPECT_TRUE(parameter("0")->GetValueAsFloat(&value));
    EXPECT_FLOAT_EQ(value, 0.5f);
    int32_t integer = 0;
    EXPECT_TRUE(parameter("1")->GetValueAsInt32(&integer));
    EXPECT_EQ(integer, 3);
    // Emptying the log keeps the first refresh from being mistaken for one caused by parameter 0,
    // which changes no others.
    log.clear();
    parameters->UpdateParameterNormalizedValue("0", 0.5, 0);
    EXPECT_FALSE(log.contains("UpdateParametersInHost"));
}

TEST_F(AaxParameters, BypassIsPostedByGenerateCoefficientsAndRetriedAfterAFailure)
{
    EXPECT_EQ(parameters->GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_TRUE(controller.packets.empty()) << "nothing changed";
    // The bypass takes a path of its own: the update only marks it as changed, and the next
    // GenerateCoefficients posts it to the algorithm's context. The engine is not told, and the
    // change count stays at 0.
    parameters->UpdateParameterNormalizedValue("MasterBypassID", 1.0, 0);
    EXPECT_TRUE(fake->sets.empty() && fake->normalizedSets.empty())
        << "the bypass never reaches the engine";
    EXPECT_EQ(parameters->getChangeCount(), 0);
    EXPECT_TRUE(parameters->isBypassChanged());

    // When the post fails, the caller gets AAX_ERROR_NULL_OBJECT whatever code the host gave, and
    // the mark stays set. Clearing it before the post had succeeded would lose the bypass for
    // good.
    controller.postResult = AAX_ERROR_INVALID_ARGUMENT;
    EXPECT_EQ(parameters->GenerateCoefficients(), AAX_ERROR_NULL_OBJECT);
    EXPECT_TRUE(parameters->isBypassChanged());
    controller.postResult = AAX_SUCCESS;
    EXPECT_EQ(parameters->GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_FALSE(parameters->isBypassChanged());
    ASSERT_EQ(controller.packets.size(), 1u);
    EXPECT_EQ(controller.packets[0].field, 0);
    // The value travels as a 32-bit integer in little-endian order, matching the context's int32_t
    // bypass field, so true is 1, 0, 0, 0.
    EXPECT_EQ(controller.packets[0].bytes, (std::vector<uint8_t>{1, 0, 0, 0}));
    // With the mark cleared, another call posts nothing.
    EXPECT_EQ(parameters->GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ(controller.packets.size(), 1u);
}

TEST_F(AaxParameters, ResetFieldDataFillsThePrivateDataWithTheAudioManager)
{
    // The number of entries comes from the block's size: 24 bytes at 8 per pointer make 3. Each
    // entry gets the same audio manager, and the engine is reset once and not once per entry.
    void* block[3] = {};
    const int32_t resets = fake->resets;
    qxr_test::LogCapture log;
    EXPECT_EQ(parameters->ResetFieldData(4, block, sizeof block), AAX_SUCCESS);
    EXPECT_TRUE(log.contains("AM_AAX_Parameters::ResetFieldData AudioMen: 3"));
    // The entries are compared with the base class pointer, because that is the type the reader of
    // the private data expects. Once stored as void*, an address can no longer be adjusted from
    // derived to base.
    for (void* entry : block)
        EXPECT_EQ(entry, static_cast<AM_AudioMan*>(fake));
    EXPECT_EQ(fake->resets, resets + 1);
    EXPECT_FLOAT_EQ(fake->context.sampleRate, 48000.0f);
    EXPECT_DOUBLE_EQ(fake->context.secondsPerSample, 1.0 / 48000.0);

    // No rate, or one the engine cannot run at, keeps the rate it had.
    for (const float rate : {1.0f, 3.0e9f, 0.0f})
    {
        controller.sampleRate = rate;
        EXPECT_EQ(parameters->ResetFieldData(4, block, sizeof block), AAX_SUCCESS);
        EXPECT_FLOAT_EQ(fake->context.sampleRate, 48000.0f) << rate;
    }
    // A usable rate that the controller does not vouch for must be ignored too, so 96000 has to
    // leave 48000 in place.
    controller.sampleRate = 96000.0f;
    controller.hasSampleRate = false;
    EXPECT_EQ(parameters->ResetFieldData(4, block, sizeof block), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(fake->context.sampleRate, 48000.0f);

    // Only field 4, the private data, can be reset. The list takes neighbours on both sides, the
    // context's first and last fields, and the values just outside it, -1 and 10.
    for (AAX_CFieldIndex field : {0, 1, 3, 5, 9, 10, -1})
        EXPECT_EQ(parameters->ResetFieldData(field, block, sizeof block),
                  AAX_ERROR_INVALID_FIELD_INDEX)
            << field;
}

TEST_F(AaxParameters, OfflineNotificationsSetTheRenderModeOnlyWhenItChanges)
{
    // Drops what setup may have recorded, so the list below holds only what the notifications
    // caused.
    fake->renderModes.clear();
    const AAX_CTypeID offline = AAX_fourCC("AXof");
    const AAX_CTypeID online = AAX_fourCC("AXox");
    EXPECT_EQ(parameters->NotificationReceived(offline, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(parameters->NotificationReceived(offline, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(parameters->NotificationReceived(online, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(parameters->NotificationReceived(online, nullptr, 0), AAX_SUCCESS);
    // A notification the object does not know is accepted with success and has no effect.
    EXPECT_EQ(parameters->NotificationReceived(AAX_fourCC("what"), nullptr, 0), AAX_SUCCESS);
    // Four offline and online notices shrink to two calls: 1 on going offline and 0 on coming
    // back.
    EXPECT_EQ(fake->renderModes, (std::vector<int32_t>{1, 0}));
}

// Takes the editor's place at the view seam and keeps what it is told in order of arrival. Tests
// read it to see whether, when and how often the editor was notified.
class RecordingView : public AM_AAX_ViewSeam
{
public:
    void extern_setParameter(int32_t index, const float* value, bool published) override
    {
        // A null value is stored as -99, a number these tests do not use, so a call without a
        // value stands out instead of crashing.
        updates.push_back({index, value ? *value : -99.0f, published});
    }
    void presentPresetChanged() override { ++presetChanges; }
    struct Update
    {
        int32_t index;
        float value;
        bool published;
    };
    std::vector<Update> updates;
    int presetChanges = 0;
};

TEST_F(AaxParameters, EngineCallbackKeepsHostParametersAndTheViewInStep)
{
    RecordingView view;
    ASSERT_EQ(aax_test::registerView(*parameters, &view), AAX_SUCCESS);
    fake->values[0] = 0.8f;
    fake->values[1] = 1.6f;
    fake->values[4] = 6.5f;
    fake->values[FakeAudioMan::kPlainParameter] = 4.0f;
    // Code 1 reports that a value moved, with its internal index. The plain parameter has no
    // host-facing copy, so only the view hears of it, and index 99 belongs to no parameter and is
    // dropped.
    for (intptr_t index : {0, 1, 4, FakeAudioMan::kPlainParameter, 99})
        AM_AAX_Parameters::hostCallback(1, index, parameters.get(), 0);
    float value = 0.0f;
    parameter("0")->GetValueAsFloat(&value);
    EXPECT_FLOAT_EQ(value, 0.8f);
    int32_t integer = 0;
    parameter("1")->GetValueAsInt32(&integer);
    // Discrete copies are rounded to the nearest whole number, 1.6 to 2 and below 6.5 to 7, while
    // the view gets the engine's unrounded value.
    EXPECT_EQ(integer, 2);
    parameter("4")->GetValueAsInt32(&integer);
    EXPECT_EQ(integer, 7);
    // The editor hears of every value but the unknown index's, published
    // or not, by its internal index and engine value.
    ASSERT_EQ(view.updates.size(), 4u);
    const int32_t indices[] = {0, 1, 4, FakeAudioMan::kPlainParameter};
    const float values[] = {0.8f, 1.6f, 6.5f, 4.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(view.updates[i].index, indices[i]);
        EXPECT_FLOAT_EQ(view.updates[i].value, values[i]);
        EXPECT_FALSE(view.updates[i].published);
    }

    qxr_test::LogCapture log;
    fake->values[0] = 0.1f;
    // Code 2 reports a new preset. The host-facing values are read again from the engine, and the
    // view gets one preset notice.
    AM_AAX_Parameters::hostCallback(2, 0, parameters.get(), 0);
    parameter("0")->GetValueAsFloat(&value);
    EXPECT_FLOAT_EQ(value, 0.1f);
    EXPECT_EQ(view.presetChanges, 1);

    // Code 3 reports a latency. The object passes it to the host and gives its delay lines the
    // same length, so audio and reported delay stay aligned.
    fake->setLatency(100);
    AM_AAX_Parameters::hostCallback(3, 100, parameters.get(), 0);
    EXPECT_TRUE(log.contains("QuintarXR AAX telling Pro Tools about 100 samples latency"));
    EXPECT_EQ(controller.latencies.back(), 100);
    EXPECT_EQ(parameters->getInputDelay(1)->getLength(), 100);

    // A latency beyond the delay line's capacity is logged and the length held at 4096, so the
    // line cannot be asked for more than it stores.
    fake->setLatency(5000);
    AM_AAX_Parameters::hostCallback(3, 5000, parameters.get(), 0);
    EXPECT_TRUE(log.contains("ALERT! sampleDelay::set(): inLen (5000) >= mask (4095)"));
    EXPECT_EQ(parameters->getInputDelay(0)->getLength(), 4096);
}

// The host keeps its own copy of every value: a value the engine moves
// itself (a learned controller, a new preset) reaches it as a set-value
// request of its automation, at once off the audio thread and from the own
// tick (or the editor's timer) after the audio thread, once per move. The
// host's answer gives the engine what it holds and changes nothing.
TEST_F(AaxParameters, ValuesTheEngineMovesItselfReachTheHostsAutomation)
{
    std::vector<std::string>& calls = controller.automation.calls;
    calls.clear();
    fake->values[0] = 0.8f;
    fake->values[1] = 3.0f;
    // Parameter 0 is reported twice with the same value but requested once. Index 2 is the meter
    // and 99 is unknown, so neither makes a request. The value 3 is the top of parameter 1's range
    // and becomes 1.
    for (intptr_t index : {0, 1, 0, 2, 99})
        AM_AAX_Parameters::hostCallback(1, index, parameters.get(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"SetParameterNormalizedValue 0 0.8",
                                               "SetParameterNormalizedValue 1 1"}));

    calls.clear();
    fake->values[5] = 0.5f;
    {
        // Marks the current thread as the audio thread until the brace closes, so the test needs
        // no second thread. Both reports inside must only be noted, not delivered.
        AM_STD::AudioThreadScope audioThread;
        AM_AAX_Parameters::hostCallback(1, 5, parameters.get(), 0);
        AM_AAX_Parameters::hostCallback(1, 5, parameters.get(), 0);
    }
    EXPECT_TRUE(calls.empty()) << "nothing from the audio thread";
    // The clock value is the test's own and leaves ample room to add 100 ms below without
    // wrapping. The engine's 0.5 in a range of -1 to 1 arrives as (0.5 + 1) / 2 = 0.75.
    uint64_t nowNs = UINT64_MAX / 2;
    AM_VST_UiTick::runOwnTick(nowNs);
    EXPECT_EQ(calls, std::vector<std::string>{"SetParameterNormalizedValue 5 0.75"});
    // Both ways of delivery, a later tick and a direct call, must find nothing left to send.
    AM_VST_UiTick::runOwnTick(nowNs += 100'000'000);
    parameters->deliverHostNotices();
    EXPECT_EQ(calls.size(), 1u) << "told once";

    calls.clear();
    fake->values[0] = 0.1f;
    fake->values[6] = -0.5f;
    // A preset notice names no parameter, so the values are compared with what the host was last
    // told. Only 0 and 6 differ. Parameter 5 was already reported and stays silent.
    AM_AAX_Parameters::hostCallback(2, 0, parameters.get(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"SetParameterNormalizedValue 0 0.1",
                                               "SetParameterNormalizedValue 6 0.25"}))
        << "a new preset: the values that moved";

    const int32_t changes = parameters->getChangeCount();
    const size_t sets = fake->sets.size();
    // The host answers a request by sending the value back. It still goes through to the engine,
    // but it must neither raise the change count nor cause a new request, or host and plug-in
    // would answer each other without end.
    for (const auto& [id, normalized] : {std::pair<const char*, double>{"0", 0.1}, {"6", 0.25}})
        EXPECT_EQ(parameters->UpdateParameterNormalizedValue(id, normalized, 0), AAX_SUCCESS);
    EXPECT_EQ(parameters->getChangeCount(), changes) << "the host's answer changes nothing";
    ASSERT_EQ(fake->sets.size(), sets + 2);
    EXPECT_FLOAT_EQ(fake->values[0], 0.1f);
    EXPECT_FLOAT_EQ(fake->values[6], -0.5f);
    EXPECT_EQ(calls.size(), 2u);
}

// What the engine reports on the audio thread (a learned controller moving an
// unpublished parameter, a MIDI program change) waits for the editor's next
// timer call on the main thread; each notice is passed on once, with the
// value the parameter has then.
TEST_F(AaxParameters, EngineReportsFromTheAudioThreadWaitForTheEditorsTimer)
{
    RecordingView view;
    ASSERT_EQ(aax_test::registerView(*parameters, &view), AAX_SUCCESS);
    {
        // Three reports are made here: the same value twice and one preset. The two equal ones
        // later merge into a single update.
        AM_STD::AudioThreadScope audioThread;
        for (int32_t code : {1, 1, 2})
            AM_AAX_Parameters::hostCallback(code, FakeAudioMan::kPlainParameter, parameters.get(),
                                            0);
    }
    EXPECT_TRUE(view.updates.empty());
    EXPECT_EQ(view.presetChanges, 0);

    // The value changes after the reports were noted. The view must get this 5, which shows that
    // the value is read at delivery and not stored with the report.
    fake->values[FakeAudioMan::kPlainParameter] = 5.0f;
    AM_AAX_EffectGUI_Win gui;
    ASSERT_EQ(gui.Initialize(parameters.get()), AAX_SUCCESS);
    // The first timer call delivers and the second must add nothing, so the same counts hold in
    // both rounds.
    for (int wakeup = 0; wakeup < 2; ++wakeup)
    {
        EXPECT_EQ(gui.TimerWakeup(), AAX_SUCCESS);
        ASSERT_EQ(view.updates.size(), 1u);
        EXPECT_EQ(view.updates[0].index, FakeAudioMan::kPlainParameter);
        EXPECT_FLOAT_EQ(view.updates[0].value, 5.0f);
        EXPECT_EQ(view.presetChanges, 1);
    }
    gui.Uninitialize();
}

TEST_F(AaxParameters, UninitializeReleasesTheAudioManagerAndWritesTheLastBankCache)
{
    // The counter is shared by the fakes of the whole run, so the test compares it with its
    // earlier value and not with a fixed number.
    const int destroyed = FakeAudioMan::destroyed();
    const AM_AudioMan* audioMan = parameters->getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    EXPECT_EQ(AM_AAX_Parameters::liveInstanceCount(), 1);
    qxr_test::LogCapture log;
    EXPECT_EQ(parameters->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ(FakeAudioMan::destroyed(), destroyed + 1);
    EXPECT_EQ(parameters->getAudioMan(), nullptr);
    EXPECT_EQ(parameters->ParameterManager().NumParameters(), 0);
    // The delay lines and the host-facing parameters go along with the audio manager, and the
    // getters answer null or zero instead of handing out stale objects.
    EXPECT_EQ(parameters->getInputDelay(0), nullptr);
    EXPECT_TRUE(log.contains("AM_AAX_Parameters::Uninitialize  3 "));
    // The live count is checked again once the object itself has been destroyed.
    parameters.reset();
    EXPECT_EQ(AM_AAX_Parameters::liveInstanceCount(), 0);
}

// The factory is a plain function that receives only a code, so the flag for the next fake has to
// reach it through a global.
uint8_t g_namingFlag = 0;

// Ownership passes to the parameters object that asked for the fake, which destroys it in
// Uninitialize.
AM_AudioMan* makeNamedFake(uint32_t code)
{
    auto* fake = new FakeAudioMan(code);
    fake->setNamingFlag(g_namingFlag);
    return fake;
}

TEST(AaxParameterNames, TheModuleNamePrefixesTheLongNameOnlyWhenTheNamingFlagIsOne)
{
    // Flag 2 shows that being non-zero is not enough: only the value 1 adds the "Mod0:" prefix.
    const struct
    {
        uint8_t flag;
        const char* first;
        const char* last;
    } rows[] = {{0, "Param 0", "Param 31"},
                {1, "Mod0:Param 0", "Mod0:Param 31"},
                {2, "Param 0", "Param 31"}};
    // The factory is used during Initialize, so it must be in place before that call, and the flag
    // must be set before each round.
    AM_AAX_Parameters::setAudioManFactory(&makeNamedFake);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.flag));
        g_namingFlag = row.flag;
        aax_host::RecordingController controller;
        AM_AAX_Parameters parameters(0);
        ASSERT_EQ(parameters.Initialize(plug(&controller)), AAX_SUCCESS);
        EXPECT_STREQ(parameters.ParameterManager().GetParameterByID("0")->Name().Get(), row.first);
        EXPECT_STREQ(parameters.ParameterManager().GetParameterByID("1f")->Name().Get(), row.last);
        // The bypass keeps its own name.
        EXPECT_STREQ(parameters.ParameterManager().GetParameter(0)->Name().Get(), "Master Bypass");
        parameters.Uninitialize();
    }
    // The factory is shared by later instances in the process, so it is put back before the test
    // ends.
    AM_AAX_Parameters::setAudioManFactory(nullptr);
}

TEST(AaxParametersLifecycle, InitializeWithoutAControllerOrAudioManagerFails)
{
    AM_AAX_Parameters parameters(0);
    EXPECT_EQ(parameters.Initialize(nullptr), AAX_ERROR_NULL_OBJECT);
    // The second failure comes later than the first: the controller is present, but the factory
    // yields no engine. Both end in the same error code.
    AM_AAX_Parameters::setAudioManFactory([](uint32_t) -> AM_AudioMan* { return nullptr; });
    aax_host::RecordingController controller;
    EXPECT_EQ(parameters.Initialize(plug(&controller)), AAX_ERROR_NULL_OBJECT);
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    void* block[1] = {};
    // Field 4 and the block would be acceptable, so the error comes from the missing audio
    // manager. After a failed Initialize the object can still be called and reports an error
    // instead of using a null engine.
    EXPECT_EQ(parameters.ResetFieldData(4, block, sizeof block), AAX_ERROR_NULL_OBJECT);
}

} // namespace
