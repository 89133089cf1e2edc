// Exceptions never leave the plug-in through a VST3 entry point: an engine
// whose every call throws makes each host call log the exception and answer
// its neutral result.
#include "Vst3TestFixture.h"

#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

using namespace vst3test;

namespace
{

// What the engine throws: like std::bad_alloc it allocates nothing, so that
// throwing on the audio thread is no allocation there.
struct EngineFailure : std::exception
{
    // Points at a literal, so reading the message allocates nothing either. The test searches the
    // log for this text.
    const char* what() const noexcept override { return "engine failure"; }
};

// The product's audio manager; once armed, the calls the adapter makes
// throw as a failing allocation or a failing part of the engine would.
class ThrowingAudioMan : public RecordingAudioMan
{
public:
    using RecordingAudioMan::RecordingAudioMan;

    // Like the other overrides here, it calls fail() before the base class: an armed call throws
    // before the recording manager has seen it, and a disarmed one behaves just as
    // RecordingAudioMan does.
    ParamInfo* getParamInfo(int32_t index, bool published) override
    {
        fail();
        return RecordingAudioMan::getParamInfo(index, published);
    }
    int32_t getNumParameters(bool published) override
    {
        fail();
        return RecordingAudioMan::getNumParameters(published);
    }
    int32_t getNumModules() override
    {
        fail();
        return RecordingAudioMan::getNumModules();
    }
    float getParameterValue(int32_t index, bool published) override
    {
        fail();
        return RecordingAudioMan::getParameterValue(index, published);
    }
    void setParameterValue(int32_t index, float value, bool published) override
    {
        fail();
        RecordingAudioMan::setParameterValue(index, value, published);
    }
    const char* getStateInfo(int32_t* size, int32_t flag, const char* prefix) override
    {
        fail();
        return RecordingAudioMan::getStateInfo(size, flag, prefix);
    }
    bool setHostState(const char* text, int32_t length, int32_t mode) override
    {
        fail();
        return RecordingAudioMan::setHostState(text, length, mode);
    }
    void reset() override
    {
        fail();
        RecordingAudioMan::reset();
    }
    void render() override
    {
        fail();
        RecordingAudioMan::render();
    }
    void handleMidiController(uint8_t channel, uint8_t controller, uint8_t value,
                              int32_t frameOffset) override
    {
        fail();
        RecordingAudioMan::handleMidiController(channel, controller, value, frameOffset);
    }

    // Off while the instance is built, set up and destroyed; the test turns it on only around the
    // one host call it examines.
    bool armed = false;

private:
    // Does nothing until armed. An entry point that gains a new engine call is covered only if
    // that call is overridden above and starts with fail().
    void fail() const
    {
        if (armed)
            throw EngineFailure();
    }
};

// Passed by address to Instance, so that the plug-in object is built around a throwing manager.
// The test's dynamic_cast confirms that it was.
AM_AudioMan* makeThrowing(uint32_t code)
{
    return new ThrowingAudioMan(code);
}

// One host call to try. The entry name serves only the failure messages; the call makes its
// request and judges the answer itself, since what counts as neutral depends on the return type.
struct Row
{
    const char* entry;
    std::function<bool(Instance&)> call; // true when the answer is the neutral one
};

} // namespace

TEST(Vst3Guard, EveryEntryPointLogsAnEscapingExceptionAndAnswersNeutrally)
{
    // Neutral means kInternalError where a result code is returned, and 0 or 0.0 for counts and
    // values. process is the exception: it has to answer kResultOk even though the engine threw.
    const std::vector<Row> rows = {
        {"setState",
         [](Instance& i)
         {
             vst3host::MemoryStream stream;
             const std::string text = "#pgm=x\nsome state text";
             const uint32_t n = static_cast<uint32_t>(text.size());
             // The state begins with the text's length in four bytes, lowest first. The text has
             // 22 characters, so the stream holds 22, 0, 0, 0 and then the text, 26 bytes in all.
             // A length below 128 fits the first byte, so the other three can be written as zeros.
             stream.bytes = {static_cast<char>(n), 0, 0, 0};
             stream.bytes.insert(stream.bytes.end(), text.begin(), text.end());
             return i.component->setState(plug(&stream)) == kInternalError;
         }},
        {"getState",
         [](Instance& i)
         {
             vst3host::MemoryStream stream;
             return i.component->getState(plug(&stream)) == kInternalError;
         }},
        {"setupProcessing",
         [](Instance& i)
         {
             ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
             return i.processor->setupProcessing(setup) == kInternalError;
         }},
        {"process", [](Instance& i) { return i.process(64) == kResultOk; }},
        {"getParameterCount", [](Instance& i) { return i.controller->getParameterCount() == 0; }},
        {"getParameterInfo",
         [](Instance& i)
         {
             ParameterInfo info{};
             return i.controller->getParameterInfo(0, info) == kInternalError;
         }},
        {"getParamStringByValue",
         [](Instance& i)
         {
             String128 text{};
             return i.controller->getParamStringByValue(0, 0.5, text) == kInternalError;
         }},
        {"getParamNormalized",
         [](Instance& i) { return i.controller->getParamNormalized(0) == 0.0; }},
        {"setParamNormalized",
         [](Instance& i) { return i.controller->setParamNormalized(0, 0.5) == kInternalError; }},
        {"setParamNormalized", [](Instance& i)
         { return i.controller->setParamNormalized(200000 + 0 * 16, 0.5) == kInternalError; }},
        {"normalizedParamToPlain",
         [](Instance& i) { return i.controller->normalizedParamToPlain(0, 0.5) == 0.0; }},
        {"getUnitCount",
         [](Instance& i)
         {
             auto* units = vst3host::query<IUnitInfo>(i.component, IID::IUnitInfo);
             // Kept in a variable because the reference from the query must be released before
             // returning.
             const bool neutral = units->getUnitCount() == 0;
             units->release();
             return neutral;
         }},
    };
    for (const Row& row : rows)
    {
        // A fresh instance per row, so nothing a failed call leaves behind can affect the next
        // one.
        Instance instance("vst3-testhost", true, false, &makeThrowing);
        auto* engine = dynamic_cast<ThrowingAudioMan*>(instance.object->getAudioMan());
        ASSERT_NE(engine, nullptr);
        // Has to come before arming: the setup is not the call under test, and an exception from
        // it would be charged to the wrong entry.
        instance.setup();
        // Opened after the setup, so the log text checked below comes from the call itself.
        qxr_test::LogCapture log;
        engine->armed = true;
        // Starts false, so an exception that does escape also fails the neutral check, as row.call
        // never returns a value.
        bool neutral = false;
        {
            // A throw planted in the render takes the exception's storage
            // from the heap: the one render-thread fault made on purpose.
            qxr_test::ExpectedRenderFaults thrown;
            EXPECT_NO_THROW(neutral = row.call(instance)) << row.entry;
        }
        // Disarmed before the checks and before the instance is destroyed at the end of the pass,
        // so that no engine call made while tearing down can throw.
        engine->armed = false;
        EXPECT_TRUE(neutral) << row.entry;
        // Two checks, because the guard's own prefix alone would not show that the exception's
        // message was logged with it.
        EXPECT_TRUE(log.contains("ALERT! exception in")) << row.entry;
        EXPECT_TRUE(log.contains("engine failure")) << row.entry << "\n" << log.text();
    }
}
