// The state stream: its format, round trips, bad streams, the in-song test
// and the preset path attribute.
#include "Vst3TestFixture.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "support/LogCapture.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace vst3test;

namespace
{

// Milliseconds, going by the in-song cases, where a distance of 1000 is the full second. A test
// sets it before it creates an instance and again before it restores a state.
int64_t fixedClock = 1000;
// A plain function reading a variable of the file, because setClock takes a function pointer,
// which cannot carry a captured value.
int64_t readFixedClock()
{
    return fixedClock;
}

// A stream holding the count n followed by size bytes of text.
void writeCount(vst3host::MemoryStream& stream, uint32_t n)
{
    // Low byte first on any machine: 100 becomes 64 00 00 00 in hex, 0x80000000 becomes 00 00 00
    // 80. Just these four bytes are written. The caller appends the text and may do so with
    // another length than n.
    const char bytes[4] = {static_cast<char>(n), static_cast<char>(n >> 8),
                           static_cast<char>(n >> 16), static_cast<char>(n >> 24)};
    // Appends behind what is there and leaves the stream's position alone, so a new stream is
    // still read from its start.
    stream.bytes.insert(stream.bytes.end(), bytes, bytes + 4);
}

} // namespace

TEST(Vst3State, StreamHoldsTheCountThenTheProgramLineAndTheText)
{
    Instance instance("vst3-testhost", true, false);
    const std::vector<char> bytes = savedState(instance);
    // The four bytes of the count and the sixteen of the program line must be there before they
    // are read without further checks.
    ASSERT_GT(bytes.size(), 20u);
    // Each byte goes through uint8_t first, as a plain char may be signed and would spread its
    // sign over the higher bytes. The last one is widened to uint32_t before the shift by 24,
    // which could otherwise reach the sign bit of an int.
    const uint32_t n = static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8 |
                       static_cast<uint8_t>(bytes[2]) << 16 |
                       static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])) << 24;
    // The count covers the text and not its own four bytes.
    EXPECT_EQ(n, bytes.size() - 4);
    // Sixteen bytes: 5 for "#pgm=", 10 for the name and 1 for the line feed.
    EXPECT_EQ(std::string(bytes.data() + 4, 16), "#pgm=initialize\n");
}

TEST(Vst3State, WritesAndReadsAtTheStreamsCurrentPosition)
{
    Instance instance("vst3-testhost", true, false);
    vst3host::MemoryStream stream(true);
    // Ten bytes that belong to the host, such as a header of its own. The state has to begin
    // behind them and leave them as they are.
    stream.bytes.assign(10, 'H');
    stream.position = 10;
    ASSERT_EQ(instance.component->getState(plug(&stream)), kResultOk);
    EXPECT_EQ(std::string(stream.bytes.data(), 10), std::string(10, 'H'));
    const std::vector<char> first(stream.bytes.begin() + 10, stream.bytes.end());
    // Back to the start of the state and not of the stream: from position 0 the four letters would
    // be taken for the count.
    stream.position = 10;
    ASSERT_EQ(instance.component->setState(plug(&stream)), kResultOk);
    // Reading ends exactly behind the text, so a host can keep data of its own after the state.
    EXPECT_EQ(stream.position, stream.bytes.size());
    // Saved, loaded and saved again byte for byte; the controller shares it.
    vst3host::MemoryStream again;
    ASSERT_EQ(instance.controller->getState(plug(&again)), kResultOk);
    EXPECT_EQ(again.bytes, first);
    // Saving left the position at the end, and setState reads from wherever the stream stands.
    again.position = 0;
    EXPECT_EQ(instance.controller->setState(plug(&again)), kResultOk);
    // Not rewound on purpose: the stream stands at its end after setState, and setComponentState
    // still answers ok. The component and the controller are one object, so there is nothing left
    // to hand over.
    EXPECT_EQ(instance.controller->setComponentState(plug(&again)), kResultOk);
}

TEST(Vst3State, BadStreamsAreRefusedWithoutReadingOrAllocatingTheText)
{
    Instance instance("vst3-testhost", true, false);
    const std::vector<char> before = savedState(instance);
    EXPECT_EQ(instance.component->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(instance.component->setState(nullptr), kInvalidArgument);
    struct Row
    {
        uint32_t count;
        const char* text;
    };
    // The second row delivers all 8 bytes it announces, so it is refused for being too short and
    // not for missing text. The last three are the edges of a signed 32-bit count: -1, the
    // smallest value and the largest.
    const Row rows[] = {{0, ""},
                        {8, "#pgm=abc"},
                        {0xFFFFFFFFu, "#pgm=x\n"},
                        {0x80000000u, "x"},
                        {0x7FFFFFFFu, "#pgm=x\n"}};
    for (const Row& row : rows)
    {
        // A capture for each row, so that the message of an earlier row cannot satisfy the check
        // of a later one.
        qxr_test::LogCapture log;
        vst3host::MemoryStream stream;
        writeCount(stream, row.count);
        stream.bytes.insert(stream.bytes.end(), row.text, row.text + std::strlen(row.text));
        EXPECT_EQ(instance.component->setState(plug(&stream)), kInvalidArgument) << row.count;
        // One read, that of the count. A second one would mean that the processor had gone on to
        // the text with a count it should refuse first.
        EXPECT_EQ(stream.reads, 1) << row.count;
        // The count is logged as a signed number: 0xFFFFFFFF appears as -1 and 0x80000000 as
        // -2147483648.
        EXPECT_TRUE(log.contains("Incorrect plugin state, byteSize: " +
                                 std::to_string(static_cast<int32_t>(row.count))));
    }
    // A stream shorter than its count, and one whose reads fail.
    vst3host::MemoryStream shortStream;
    // Announces 100 bytes and holds 20. The count itself is plausible, so the failure comes from
    // reading the text and is kResultFalse, not kInvalidArgument.
    writeCount(shortStream, 100);
    shortStream.bytes.insert(shortStream.bytes.end(), 20, 'x');
    EXPECT_EQ(instance.component->setState(plug(&shortStream)), kResultFalse);
    vst3host::MemoryStream failing;
    writeCount(failing, 100);
    failing.bytes.insert(failing.bytes.end(), 100, 'x');
    failing.failReadsAfter = 4;
    failing.readFailure = kInternalError;
    // The stream's own error code is passed on to the host as it is, not flattened to
    // kResultFalse.
    EXPECT_EQ(instance.component->setState(plug(&failing)), kInternalError);
    vst3host::MemoryStream empty;
    qxr_test::LogCapture log;
    // Here not even the count can be read, which has a message of its own.
    EXPECT_EQ(instance.component->setState(plug(&empty)), kResultFalse);
    EXPECT_TRUE(log.contains("Failed to read plugin state"));
    // Compared once at the end, over all the refused streams together: none of them may have
    // touched the engine.
    EXPECT_EQ(savedState(instance), before);
}

// A stream that takes fewer bytes than it is given (a full disk, a fixed
// buffer) answers ok with the count it took: the state was reported saved
// though cut short, and the host kept a state that no longer loads.
TEST(Vst3State, AStreamThatTakesPartOfTheStateFailsTheSave)
{
    Instance instance("vst3-testhost", true, false);
    const std::vector<char> whole = savedState(instance);
    // The cuts fall before the first byte, inside the count, right behind the count and one byte
    // before the end. The last is the hardest to notice, as all but one byte arrived.
    for (const int64 limit : {int64{0}, int64{2}, int64{4}, static_cast<int64>(whole.size()) - 1})
    {
        vst3host::MemoryStream stream;
        stream.writeLimit = limit;
        qxr_test::LogCapture log;
        // Any code but ok will do, as the host just has to learn that the state was not saved.
        EXPECT_NE(instance.component->getState(plug(&stream)), kResultOk) << limit;
        EXPECT_TRUE(log.contains("Failed to write plugin state")) << limit;
    }
    vst3host::MemoryStream roomy;
    // A limit of exactly the state's size is no cut, so the check must not refuse a stream that is
    // just large enough.
    roomy.writeLimit = static_cast<int64>(whole.size());
    EXPECT_EQ(instance.component->getState(plug(&roomy)), kResultOk);
    EXPECT_EQ(roomy.bytes, whole);
}

TEST(Vst3State, TextWithoutProgramLineStillLoads)
{
    Instance instance("vst3-testhost", true, false);
    const std::vector<char> saved = savedState(instance);
    const std::string text(saved.begin() + 4, saved.end());
    // Everything behind the first line feed, so the "#pgm=" line goes and the rest stays as it was
    // saved.
    const std::string body = text.substr(text.find('\n') + 1);
    vst3host::MemoryStream stream;
    // Counted anew: the saved count still includes the removed line and would announce more bytes
    // than follow.
    writeCount(stream, static_cast<uint32_t>(body.size()));
    stream.bytes.insert(stream.bytes.end(), body.begin(), body.end());
    qxr_test::LogCapture log;
    EXPECT_EQ(instance.component->setState(plug(&stream)), kResultOk);
    EXPECT_TRUE(log.contains("hasProgramName false"));
    EXPECT_TRUE(log.contains("done with setState on processor"));
}

// A state that comes less than a second after the engine was created is
// the song's, also when a second of the wall clock began in between: it
// brings what belongs to the instance, as its Control A controller.
TEST(Vst3State, InSongOnlyWithinASecondOfCreation)
{
    // The clock belongs to the class and not to an instance, so it has to be set before the
    // instances below are created.
    AM_VST3_Processor::setClock(&readFixedClock);
    // The second row is 100 ms long but crosses from second 1000 to 1001, so a comparison of whole
    // seconds would be enough to fail it. Rows three and four hold the limit: 999 ms is still in
    // the song, 1000 ms is not.
    const struct
    {
        int64_t created, restored;
        bool inSong;
    } cases[] = {{1000000, 1000000, true},
                 {1000950, 1001050, true},
                 {1000000, 1000999, true},
                 {1000000, 1001000, false},
                 {1000000, 1005000, false}};
    for (const auto& c : cases)
    {
        fixedClock = 5000;
        Instance saved("vst3-testhost", true, false);
        AM_AudioMan& source = *saved.object->getAudioMan();
        // A value other than the 2.0 expected of an instance that does not take it over, so the
        // two outcomes can be told apart.
        source.setParameterValue(source.findParameterID("PCore", "CtrlA"), 74.0f, false);
        vst3host::MemoryStream stream;
        stream.bytes = savedState(saved);

        // The instance notes its creation time while it is built, so the clock is set before that
        // and moved on before setState. Swapping these steps would change the distance that is
        // measured.
        fixedClock = c.created;
        Instance loaded("vst3-testhost", true, false);
        fixedClock = c.restored;
        qxr_test::LogCapture log;
        // Ok in both cases: outside the second the state still loads, and just the controller's
        // value is left out.
        ASSERT_EQ(loaded.component->setState(plug(&stream)), kResultOk);
        EXPECT_EQ(log.contains("IN SONG!"), c.inSong) << c.created << " " << c.restored;
        AM_AudioMan& engine = *loaded.object->getAudioMan();
        EXPECT_EQ(engine.getParameterValue(engine.findParameterID("PCore", "CtrlA"), false),
                  c.inSong ? 74.0f : 2.0f)
            << c.created << " " << c.restored;
    }
    // Left in place, the fixed clock would go on serving the tests that run later in the same
    // process.
    AM_VST3_Processor::setClock(nullptr);
}

TEST(Vst3State, PresetPathAttributeNamesThePresetInUtf8)
{
    Instance instance("vst3-testhost", true, false);
    const std::vector<char> saved = savedState(instance);
    struct Row
    {
        std::u16string path;
        std::string name;
    };
    // The name is what follows the last slash or backslash, without its extension. A path that
    // ends in a separator has no such part and is kept whole. The expected UTF-8 text is split
    // before "ber" because b and e are hex digits, which the escape before them would swallow.
    const Row rows[] = {
        {u"/home/me/Presets/Warm Pad.vstpreset", "Warm Pad"},
        {u"C:\\Presets\\Lead.fxp", "Lead"},
        {u"/x/\u00C4tna \u00FCber.qxp", "\xC3\x84tna \xC3\xBC"
                                        "ber"},
        {u"Plain", "Plain"},
        {u"/trailing/", "/trailing/"},
    };
    for (const Row& row : rows)
    {
        vst3host::MemoryStream stream(true);
        // The same state for every row, so that the path attribute is the one thing that differs.
        stream.bytes = saved;
        stream.attributes.strings["FilePathString"] = row.path;
        qxr_test::LogCapture log;
        ASSERT_EQ(instance.component->setState(plug(&stream)), kResultOk);
        EXPECT_TRUE(log.contains("Preset name: '" + row.name + "'")) << row.name;
    }
    vst3host::MemoryStream withoutPath(true);
    withoutPath.bytes = saved;
    // One capture for both streams that follow: the first has attributes without a path, the
    // second has no attributes at all. Each logs a different line, and neither keeps the state
    // from loading.
    qxr_test::LogCapture log;
    ASSERT_EQ(instance.component->setState(plug(&withoutPath)), kResultOk);
    EXPECT_TRUE(log.contains("No PresetAttributes::kFilePathStringType"));
    vst3host::MemoryStream plain(false);
    plain.bytes = saved;
    ASSERT_EQ(instance.component->setState(plug(&plain)), kResultOk);
    EXPECT_TRUE(log.contains("No streamAttributes pointer"));
}

TEST(Vst3State, APresetNameOfAnyTextComesBackWithTheWholeState)
{
    // Names with characters that could be taken for syntax when the text is read back, such as a
    // comment mark or a separator.
    for (const char* name : {"Cash$$", "a // b", "x <? y", "slash/ed"})
    {
        Instance saved("vst3-testhost", true, false);
        AM_AudioMan* engine = saved.object->getAudioMan();
        engine->setCurrentPresetName(name);
        // Moves ten parameters, so that a name which broke the reading of the text behind it would
        // show in the comparison of the states.
        for (int32_t i = 0; i < 10; ++i)
            engine->setParameterValueNormalized(i, 0.3f, true);
        const std::vector<char> bytes = savedState(saved);

        Instance loaded("vst3-testhost", true, false);
        vst3host::MemoryStream stream;
        stream.bytes = bytes;
        EXPECT_EQ(loaded.component->setState(plug(&stream)), kResultOk) << name;
        char back[128] = {};
        loaded.object->getAudioMan()->getCurrentPresetName(back, sizeof back);
        EXPECT_STREQ(back, name);
        // Saving the loaded instance must give the same bytes, which covers the parameters as well
        // as the name.
        EXPECT_TRUE(savedState(loaded) == bytes) << name;
    }
}

// The "#pgm=" line of a state names the current preset as the host and the
// product show it: a name whose escaped bytes (four each) make the line too
// long is cut before a character that does not fit, and a Pro Tools preset
// loses ".tfx" as the other formats lose theirs.
TEST(Vst3State, TheProgramLineHoldsWholeCharactersAndNoExtension)
{
    // One character of two bytes in UTF-8, so a cut by bytes could fall in its middle.
    const std::string letter = "\xC3\x84";
    struct Row
    {
        std::string stored;
        std::string line;
    };
    // In the first row 29 slashes become 29 * 4 = 116 bytes, and the five letters make it 121. The
    // two-byte character no longer fits and is dropped whole, without leaving its first byte 0xC3
    // behind. The second row shows that the same character stays as it is when there is room.
    const Row rows[] = {
        {std::string(29, '/') + "aaaaa" + letter,
         []
         {
             std::string escaped;
             for (int i = 0; i < 29; ++i)
                 escaped += "\\x2F";
             return escaped + "aaaaa";
         }()},
        {"Pad " + letter + ".tfx", "Pad " + letter},
        {"Pad.qxp", "Pad"},
    };
    for (const Row& row : rows)
    {
        Instance instance("vst3-testhost", true, false);
        AM_AudioMan* engine = instance.object->getAudioMan();
        const ParamInfo* file = engine->findParameter("PCore", "PFile");
        ASSERT_NE(file, nullptr);
        // As the patch browser stores the file it loaded.
        engine->setParameterValueComplex(static_cast<int32_t>(file->ParamID), row.stored.c_str(),
                                         static_cast<uint32_t>(file->maxValue));
        const std::vector<char> bytes = savedState(instance);
        const std::string text(bytes.begin() + 4, bytes.end());
        // Compared up to the first line feed, so the expected text must be the whole line: an
        // extension left at its end would fail.
        EXPECT_EQ(text.substr(0, text.find('\n')), "#pgm=" + row.line) << row.stored;
    }
}

// Every published parameter at a random value comes back bit for bit in a
// fresh instance.
TEST(Vst3State, EveryParameterComesBackBitForBitAtRandomValues)
{
    Instance saved("vst3-testhost", true, false);
    AM_AudioMan* engine = saved.object->getAudioMan();
    const int32_t count = engine->getNumParameters(true);
    ASSERT_GT(count, 100);
    // A fixed seed: the values look random but are the same in each run, so a failure can be
    // repeated.
    uint32_t x = 0x85EBCA6Bu;
    for (int32_t i = 0; i < count; ++i)
    {
        // A linear congruential step. The unsigned product wraps at 32 bits, which is the modulus
        // it needs.
        x = x * 1664525u + 1013904223u;
        // The upper 24 bits over 2^24 fit a float exactly and stay below 1: 0x80000000 gives
        // 8388608 / 16777216 = 0.5.
        engine->setParameterValueNormalized(i, static_cast<float>(x >> 8) / 16777216.0f, true);
    }
    std::vector<float> want;
    want.reserve(count);
    // Read in a second pass, after the last value is set, so that an effect of one parameter on
    // another is part of what is expected.
    for (int32_t i = 0; i < count; ++i)
        want.push_back(engine->getParameterValue(i, true));
    const std::vector<char> bytes = savedState(saved);

    Instance loaded("vst3-testhost", true, false);
    vst3host::MemoryStream stream;
    stream.bytes = bytes;
    ASSERT_EQ(loaded.component->setState(plug(&stream)), kResultOk);
    AM_AudioMan* back = loaded.object->getAudioMan();
    int differing = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const float got = back->getParameterValue(i, true);
        // Compares the bits, as == would take 0 and -0 for the same value and would call a NaN
        // different from itself.
        if (std::bit_cast<uint32_t>(got) != std::bit_cast<uint32_t>(want[static_cast<size_t>(i)]))
        {
            ++differing;
            ADD_FAILURE() << "parameter " << i << ": " << got << " for "
                          << want[static_cast<size_t>(i)];
        }
    }
    EXPECT_EQ(differing, 0) << "of " << count;
    EXPECT_TRUE(savedState(loaded) == bytes);
}

// A preset name that looks like metadata, and metadata texts with line
// breaks, come back unchanged through every save and reload.
TEST(Vst3State, MetadataStaysWhatItWasThroughEverySaveAndReload)
{
    // The first two names contain what looks like a metadata entry, the second with line feeds
    // inside, so the reader could mistake them for the bank text set below.
    for (const char* name : {"@Meta Bank:'x", "@Meta\nBank:\n'x", "plain"})
    {
        Instance first("vst3-testhost", true, false);
        AM_AudioMan* engine = first.object->getAudioMan();
        engine->setCurrentPresetName(name);
        // getMetadata hands out the engine's own buffer, so these copies set the texts that the
        // next save writes.
        std::strcpy(engine->getParaMan()->getMetadata(AM_ParaMan::kBank), "Factory");
        std::strcpy(engine->getParaMan()->getMetadata(AM_ParaMan::kDescription), "two\nlines");
        std::vector<char> bytes = savedState(first);
        for (int cycle = 0; cycle < 3; ++cycle)
        {
            Instance next("vst3-testhost", true, false);
            vst3host::MemoryStream stream;
            stream.bytes = bytes;
            ASSERT_EQ(next.component->setState(plug(&stream)), kResultOk) << name;
            AM_ParaMan* paraMan = next.object->getAudioMan()->getParaMan();
            EXPECT_STREQ(paraMan->getMetadata(AM_ParaMan::kBank), "Factory") << name;
            // A lone line feed comes back as a carriage return and a line feed. The saved bytes
            // still agree, so both forms are written alike and the text does not grow from cycle
            // to cycle.
            EXPECT_STREQ(paraMan->getMetadata(AM_ParaMan::kDescription), "two\r\nlines") << name;
            const std::vector<char> again = savedState(next);
            EXPECT_TRUE(again == bytes) << name << " in cycle " << cycle;
            // The next cycle loads what this one saved, so the state passes through three reloads
            // in a row.
            bytes = again;
        }
    }
}

TEST(Vst3State, ARefusedStateAnswersFalseAndChangesNothing)
{
    Instance source("vst3-testhost", true, false);
    const std::vector<char> good = savedState(source);
    const std::string text(good.begin() + 4, good.end());
    std::string withNul = text;
    // A zero byte in the middle of an otherwise good text, where a reader of C strings would stop
    // halfway and might take the first part for the whole.
    withNul[withNul.size() / 2] = 0;
    // These states are sent with their true length, so the count passes and the refusal must come
    // from the content. That is why the answer is kResultFalse here and not the kInvalidArgument
    // of a bad count. The later rows begin like a real state and go wrong further on, when a
    // careless reader would already have applied some values.
    const std::string refused[] = {
        std::string(600, '\x9F'),
        "A plain text note stored in place of a state, long enough to pass.",
        withNul,
        text.substr(0, text.size() / 2),
        "#pgm=x\n#AM=Quintar\n#cm=NoSuchModule\nLevel=3\n" + std::string(4, '\0'),
        // Cut at a line end and given its zero again.
        text.substr(0, text.find('\n', text.find("#cm=VCC")) + 1) + std::string(4, '\0'),
        text.substr(0, text.find('\n', text.find("Swing=")) + 1) + std::string(4, '\0'),
    };
    Instance target("vst3-testhost", true, false);
    // Sets the target apart from the source. With equal values, a partly applied state could go
    // unnoticed.
    target.object->getAudioMan()->setParameterValueNormalized(0, 0.7f, true);
    const std::vector<char> before = savedState(target);
    for (const std::string& state : refused)
    {
        vst3host::MemoryStream stream;
        writeCount(stream, static_cast<uint32_t>(state.size()));
        stream.bytes.insert(stream.bytes.end(), state.begin(), state.end());
        EXPECT_EQ(target.component->setState(plug(&stream)), kResultFalse) << state.substr(0, 30);
        // Checked after each refused state and not once at the end, so that the failure names the
        // text that caused the change.
        EXPECT_TRUE(savedState(target) == before) << state.substr(0, 30);
    }
}

TEST(Vst3State, SteppedParametersSetBetweenStepsReadBackAndReloadAsTheEngineHoldsThem)
{
    // As a host sets and saves them: every stepped parameter between two of
    // its steps, with audio running, then the state into a fresh instance.
    Instance first("vst3-testhost", true, false);
    first.setup();
    IEditController* c = first.controller;
    const int32 count = c->getParameterCount();
    std::vector<ParamID> stepped;
    for (int32 index = 0; index < count; ++index)
    {
        ParameterInfo info{};
        ASSERT_EQ(c->getParameterInfo(index, info), kResultOk);
        // Leaves out continuous parameters, which have a step count of 0, the ids from
        // kControllerBase up and parameters the host may not write.
        if (info.stepCount <= 0 || info.id >= AM_VST3_Processor::kControllerBase ||
            (info.flags & ParameterInfo::kIsReadOnly))
            continue;
        stepped.push_back(info.id);
        // Half way between the steps 1 and 2 (or 0 and 1).
        const double between = (info.stepCount >= 2 ? 1.5 : 0.5) / info.stepCount;
        // With 4 steps the value is 1.5 / 4 = 0.375, between 0.25 and 0.5. With a single step it
        // is 0.5, between off and on.
        ASSERT_EQ(c->setParamNormalized(info.id, between), kResultOk);
    }
    // Keeps the test from passing with little or nothing to check, should the filter above let too
    // few parameters through.
    ASSERT_GT(stepped.size(), 10u);
    // The block brings the values to the engine. The host's loop is fired afterwards, as the
    // notice that they changed is delivered from there and not from the audio call.
    ASSERT_EQ(first.process(64), kResultOk);
    first.host.loop.fire();
    // The host heard, on its own thread, that the values it sent changed, so
    // that it reads back what follows.
    ASSERT_FALSE(first.handler.restarts.empty());
    for (size_t i = 0; i < first.handler.restarts.size(); ++i)
    {
        // Masked, so a restart that carries further flags passes as long as this one is among
        // them.
        EXPECT_EQ(first.handler.restarts[i] & kParamValuesChanged, kParamValuesChanged);
        EXPECT_EQ(first.handler.restartThreads[i], std::this_thread::get_id());
    }
    std::vector<double> reported;
    // The parameter is looked up by its id, as an id need not equal the index that
    // getParameterInfo takes. The loop stops with info filled for the match, and the step count
    // below is read from it.
    for (ParamID id : stepped)
    {
        ParameterInfo info{};
        reported.push_back(c->getParamNormalized(id));
        // What the controller reports lies on a step.
        for (int32 index = 0; index < count; ++index)
            if (c->getParameterInfo(index, info) == kResultOk && info.id == id)
                break;
        // On a step this is a whole number: 0.5 * 4 = 2. The value as it was sent, 0.375, would
        // give 1.5 and fail.
        const double steps = reported.back() * info.stepCount;
        EXPECT_NEAR(steps, std::round(steps), 1e-4) << "parameter " << id;
    }
    const std::vector<char> state = savedState(first);

    Instance second("vst3-testhost", true, false);
    vst3host::MemoryStream stream;
    stream.bytes = state;
    ASSERT_EQ(second.component->setState(plug(&stream)), kResultOk);
    // Compared with what the first instance reported and not with what was sent, as the values
    // between steps are gone by then.
    for (size_t i = 0; i < stepped.size(); ++i)
        EXPECT_NEAR(second.controller->getParamNormalized(stepped[i]), reported[i], 1e-6)
            << "parameter " << stepped[i];
    EXPECT_EQ(savedState(second), state);
}

// A host that restores a song while it plays sends its automation in the
// next block: that value is the one the instance keeps and reports, the
// value the parameter had before the state among them.
TEST(Vst3State, AutomationInTheBlockAfterAStateIsKept)
{
    Instance instance("vst3-testhost", true, false);
    instance.setup(48000.0, 256);
    IEditController* c = instance.controller;
    AM_AudioMan* engine = instance.object->getAudioMan();
    const ParamInfo* filter = engine->findParameter("Filt1", "Cutoff");
    ASSERT_NE(filter, nullptr);
    // The host's id of a parameter is its published index, not the engine's own ParamID, so it has
    // to be translated.
    const auto cutoff =
        static_cast<ParamID>(engine->getPublishedIndex(static_cast<int32_t>(filter->ParamID)));
    // The state is saved with the cutoff at 0.9, a value that neither case uses, so a state that
    // wins over the automation is seen at once.
    ASSERT_EQ(c->setParamNormalized(cutoff, 0.9), kResultOk);
    ASSERT_EQ(instance.process(256), kResultOk);
    const std::vector<char> state = savedState(instance);
    struct Case
    {
        double before;
        double automated;
    };
    // In the second case the automation repeats the 0.2 from before the state. A check for changes
    // that still remembers that 0.2 would drop it and leave the 0.9 of the state standing.
    for (const Case& step : {Case{0.2, 0.3}, Case{0.2, 0.2}})
    {
        ASSERT_EQ(c->setParamNormalized(cutoff, step.before), kResultOk);
        // Brings the value from before the state to the engine, so that it is really the last one
        // played when the state arrives.
        ASSERT_EQ(instance.process(256), kResultOk);
        vst3host::MemoryStream stream;
        stream.bytes = state;
        // No block runs between the state and the automation: both meet in the next process call,
        // and the automation has to win.
        ASSERT_EQ(instance.component->setState(plug(&stream)), kResultOk);
        instance.inChanges.clear();
        instance.inChanges.set(cutoff, step.automated);
        ASSERT_EQ(instance.process(256), kResultOk);
        instance.inChanges.clear();
        // Further blocks without automation, so that a state value applied late would still
        // overwrite the result and be caught.
        for (int block = 0; block < 4; ++block)
            ASSERT_EQ(instance.process(256), kResultOk);
        EXPECT_NEAR(c->getParamNormalized(cutoff), step.automated, 1e-6)
            << "before " << step.before;
    }
}
