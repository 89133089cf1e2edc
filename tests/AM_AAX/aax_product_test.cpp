// The AAX path with the product's own audio manager: repeated instances,
// two live at once, a render through the native procedure that makes
// sound without allocating on the audio thread, and the editor's state
// through the effect's custom data.
#include "AaxRig.h"

#include "AudioModulesFrame/MidiProgramFiles.h"
#include "AudioModulesFrame/ProductDataFolder.h"

#include "AM_AAX/AM_AAX_EffectGUI_Win.h"
#include "AM_AAX/AM_AAX_ViewInterface.h"
#include "AM_View/AM_Base_View_Interface.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_ComplexUpdates.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "support/AllocationGuard.h"
#include "support/DelayEchoes.h"
#include "support/LogCapture.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

using aax_test::plug;

// The engine's tick runs only when a test asks for it: switched off before
// the instance's parts are made.
struct NoOwnTick
{
    NoOwnTick() { AM_VST_UiTick::setOwnThreadEnabled(false); }
};

// An instance whose host runs at rateHz.
struct ProductInstance
{
    explicit ProductInstance(float rateHz = 48000.0f)
    {
        controller.sampleRate = rateHz;
        EXPECT_EQ(parameters.Initialize(plug(&controller)), AAX_SUCCESS);
        EXPECT_EQ(parameters.ResetFieldData(AM_AAX_AlgorithmContext::kPrivateData,
                                            driven.privateDataBlock(), AM_AAX::kPrivateDataBytes),
                  AAX_SUCCESS);
    }
    ~ProductInstance() { parameters.Uninitialize(); }

    NoOwnTick noOwnTick;
    aax_host::RecordingController controller;
    AM_AAX_Parameters parameters{0};
    aax_host::DrivenInstance driven{2, 512};
};

float blockPeak(const aax_host::DrivenInstance& driven, int32_t samples)
{
    float peak = 0.0f;
    for (const auto& channel : driven.outputs)
        for (int32_t i = 0; i < samples; ++i)
            peak = std::max(peak, std::fabs(channel[static_cast<size_t>(i)]));
    return peak;
}

// Renders `blocks` blocks of 512 samples through the stereo procedure and
// gives the loudest output sample of them.
float renderBlocks(ProductInstance& instance, int blocks)
{
    float loudest = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        instance.driven.process(&AM_AAX::processStereo, 512);
        loudest = std::max(loudest, blockPeak(instance.driven, 512));
    }
    return loudest;
}

// The chord the reset and the bypass tests hold, pressed (or let go) at the
// start of the next block.
void sendChord(ProductInstance& instance, bool pressed)
{
    const uint8_t status = pressed ? 0x90 : 0x80;
    const uint8_t velocity = pressed ? 100 : 0;
    for (const uint8_t key : {60, 64, 67})
        instance.driven.midiIn.addMessage(0, status, key, velocity);
}

// After the end of the chord: nothing of it in 300 blocks (its release and
// the delay's echoes), then a note played sounds.
void expectTheChordGoneAndANewNoteSounding(ProductInstance& instance, const char* after)
{
    EXPECT_LT(renderBlocks(instance, 300), 1.0e-4f)
        << "nothing of the chord sounds after the " << after;
    instance.driven.midiIn.addMessage(0, 0x90, 72, 100);
    EXPECT_GT(renderBlocks(instance, 10), 0.01f) << "a new note sounds";
}

TEST(AaxProduct, InstancesComeAndGoAndRenderTheirNotesWithoutAllocating)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        ProductInstance first;
        ProductInstance second;
        ASSERT_NE(first.parameters.getAudioMan(), nullptr);
        EXPECT_EQ(first.parameters.getAudioMan()->getInstanceCount(), 2);
        EXPECT_STREQ(first.parameters.getAudioMan()->getPluginAPI(), "AAX");
        EXPECT_STREQ(first.parameters.getAudioMan()->getHostName(), "Pro Tools");
        EXPECT_GT(first.parameters.ParameterManager().NumParameters(), 1);
        EXPECT_FALSE(first.controller.latencies.empty());

        first.driven.midiIn.addMessage(0, 0x90, 60, 100);
        float peak = 0.0f;
        qxr_test::RenderAllocationCounter allocations;
        for (int block = 0; block < 40; ++block)
        {
            first.driven.process(&AM_AAX::processStereo, 512);
            second.driven.process(&AM_AAX::processMono, 512);
            peak = std::max(peak, blockPeak(first.driven, 512));
        }
        EXPECT_EQ(allocations.count(), 0u);
        EXPECT_GT(peak, 0.01f) << "the note sounds";
        EXPECT_EQ(blockPeak(second.driven, 512), 0.0f) << "the other instance got no note";
    }
    EXPECT_EQ(AM_AAX_Parameters::liveInstanceCount(), 0);
}

// A packet stamped outside its block (beyond the buffer, or a negative
// stamp read unsigned) counts at the block's edge, as on the other faces:
// the engine keeps an event past its block for a later one and every event
// after it as far, so the note played next would never sound.
TEST(AaxProduct, APacketStampedOutsideItsBlockHoldsBackNoNoteAfterIt)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    for (const uint32_t stray : {512u, 100000u, 0xFFFFFFF0u})
    {
        SCOPED_TRACE(stray);
        ProductInstance instance;
        instance.driven.midiIn.addMessage(stray, 0xB0, 1, 10);
        instance.driven.process(&AM_AAX::processStereo, 512);
        instance.driven.midiIn.addMessage(0, 0x90, 60, 100);
        float peak = 0.0f;
        for (int block = 0; block < 8; ++block)
        {
            instance.driven.process(&AM_AAX::processStereo, 512);
            peak = std::max(peak, blockPeak(instance.driven, 512));
        }
        EXPECT_GT(peak, 0.01f) << "the note sounds";
    }
}

// A host that resets the instance's field data (its play restarts, or it
// runs at another rate) while a chord is held sends the chord's note-offs
// to no one: the chord rang on for good after the reset, or came back in
// its first block as a click of some milliseconds out of the silence. The
// reset ends it from its first sample; a note played after it sounds as
// before.
TEST(AaxProduct, AResetEndsTheNotesHeldBeforeIt)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    for (const float rate : {48000.0f, 44100.0f})
    {
        SCOPED_TRACE(rate);
        ProductInstance instance;
        sendChord(instance, true);
        ASSERT_GT(renderBlocks(instance, 20), 0.01f) << "the chord sounds";
        instance.controller.sampleRate = rate;
        ASSERT_EQ(instance.parameters.ResetFieldData(AM_AAX_AlgorithmContext::kPrivateData,
                                                     instance.driven.privateDataBlock(),
                                                     AM_AAX::kPrivateDataBytes),
                  AAX_SUCCESS);
        expectTheChordGoneAndANewNoteSounding(instance, "reset");
    }
}

// The host's bypass drops the events of its blocks, the note-offs of a
// chord among them: at its end the chord's notes end, whether they were
// let go while bypassed or are still held. Their end came as a fade of the
// old chord into the crossfade out of the bypass, a short burst of a chord
// no longer played, and the delay echoed it for seconds after; they now end
// before the first rendered sample, and a note played after the bypass
// sounds as before.
TEST(AaxProduct, TheEndOfABypassBringsNoEarlierChordBack)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    for (const bool letGo : {false, true})
    {
        SCOPED_TRACE(letGo);
        ProductInstance instance;
        sendChord(instance, true);
        ASSERT_GT(renderBlocks(instance, 20), 0.01f) << "the chord sounds";
        instance.driven.bypass = 1;
        renderBlocks(instance, 4);
        if (letGo)
            sendChord(instance, false);
        renderBlocks(instance, 4);
        instance.driven.bypass = 0;
        expectTheChordGoneAndANewNoteSounding(instance, "bypass");
    }
}

// The bypass drops its blocks' events, but a bend let back to the centre, a
// wheel and a pressure let go and a pedal lifted while bypassed are what the
// keyboard plays with after it: they act from the first rendered sample, so
// a note after the bypass plays unbent and ends when let go. Notes played
// while bypassed stay dropped.
TEST(AaxProduct, ControllersMovedWhileBypassedActWhenTheBypassEnds)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    AM_AudioMan* engine = instance.parameters.getAudioMan();
    ASSERT_NE(engine, nullptr);
    auto* voices =
        dynamic_cast<AM_VoiceCircuit*>(engine->getModuleObject(engine->findModule("VCC")));
    ASSERT_NE(voices, nullptr);
    auto& midi = instance.driven.midiIn;
    midi.addMessage(0, 0x90, 81, 100);
    midi.addMessage(0, 0xE0, 0x7F, 0x7F); // bend up
    midi.addMessage(0, 0xB0, 1, 127);     // wheel
    midi.addMessage(0, 0xD0, 127, 0);     // channel pressure
    midi.addMessage(0, 0xB0, 64, 127);    // pedal down
    renderBlocks(instance, 4);
    ASSERT_GT(voices->getSettings()->pitchWheelMeter, 99.0f);
    ASSERT_TRUE(voices->pedalDown(0));
    instance.driven.bypass = 1;
    renderBlocks(instance, 2);
    midi.addMessage(0, 0x80, 81, 0);
    midi.addMessage(10, 0xE0, 0x00, 0x40); // centre
    midi.addMessage(20, 0xB0, 1, 0);
    midi.addMessage(30, 0xD0, 0, 0);
    midi.addMessage(40, 0xB0, 64, 0);
    midi.addMessage(50, 0x90, 72, 100); // dropped with the bypass
    renderBlocks(instance, 2);
    instance.driven.bypass = 0;
    renderBlocks(instance, 1);

    EXPECT_EQ(voices->getSettings()->pitchWheelMeter, 0.0f);
    EXPECT_EQ(voices->getSettings()->modWheelMeter, 0.0f);
    EXPECT_FALSE(voices->pedalDown(0));
    const AM_MainLoopCircuit* mainLoop = engine->getMainLoop();
    EXPECT_EQ(mainLoop->getController(0).target, 0.0f) << "the wheel's lane";
    EXPECT_EQ(mainLoop->getController(1).target, 0.0f) << "the bend's lane";
    EXPECT_EQ(voices->keysDown(0, 72), 0) << "a note played while bypassed stays dropped";

    midi.addMessage(0, 0x90, 81, 100);
    renderBlocks(instance, 1);
    int32_t sounding = 0;
    for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
    {
        const voiceData& voice = voices->getVoice(v);
        if (voice.playing == 0)
            continue;
        ++sounding;
        EXPECT_EQ(voice.controllers[1], 0.0f) << "the new note is not bent";
        EXPECT_EQ(voice.controllers[0], 0.0f) << "nor modulated by the wheel";
        EXPECT_EQ(voice.pressure, 0.0f);
    }
    EXPECT_EQ(sounding, 1);
    midi.addMessage(0, 0x80, 81, 0);
    renderBlocks(instance, 400); // the release and the delay's echoes
    EXPECT_LT(renderBlocks(instance, 100), 1.0e-4f) << "the note let go ends: the pedal is up";
}

// Pro Tools at 192 kHz: the instance's field data is reset at that rate, and
// the delay's echo of 8 sixteenths at 120 bpm comes after 1 s as at 48 kHz.
// The reset ran before the rate was taken, so everything it prepared for
// the rate (the delay's line among them) was prepared for the rate before.
TEST(AaxProduct, TheDelaysEchoComesAtItsTimeAtTheHostsRate)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    for (const float rate : {48000.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        ProductInstance instance(rate);
        AM_AudioMan* engine = instance.parameters.getAudioMan();
        ASSERT_NE(engine, nullptr);
        qxr_test::setEchoesOnly(*engine);
        instance.driven.midiIn.addMessage(0, 0x90, 69, 100);
        instance.driven.process(&AM_AAX::processStereo, 512);
        instance.driven.midiIn.addMessage(0, 0x80, 69, 0);
        int32_t onset = -1;
        for (int32_t done = 512; onset < 0 && done < static_cast<int32_t>(rate * 1.2f); done += 512)
        {
            instance.driven.process(&AM_AAX::processStereo, 512);
            const std::ptrdiff_t first =
                qxr_test::firstSound(instance.driven.outputs[0].data(), 512);
            if (first >= 0)
                onset = done + static_cast<int32_t>(first);
        }
        // Within the note's attack and the latency.
        EXPECT_NEAR(static_cast<double>(onset) / rate, 1.0, 0.005);
    }
}

// The engine's report of a changed data block reaches the editors through
// "updCplx": each reader (an open editor) takes each block once, in the
// order of the first change, with its own place in the changes; the report
// from the audio thread allocates nothing.
TEST(AaxProduct, AChangedDataBlockReachesEachEditorOnce)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    const int32_t label = audioMan->findParameterID("ENV2", "Label");
    const int32_t tuning = audioMan->findParameterID("VCC", "MTunT");
    const int32_t updates = audioMan->findParameterID("PCore", "updCplx");
    ASSERT_GT(tuning, 0);
    ASSERT_GT(label, tuning);
    ASSERT_GE(updates, 0);
    auto read = [&]
    {
        const auto* ring =
            static_cast<const AM_ComplexUpdates*>(audioMan->getParameterValueComplex(updates));
        return ring ? *ring : AM_ComplexUpdates{};
    };
    std::array<AM_ComplexUpdateCursor, 2> editors;
    for (AM_ComplexUpdateCursor& editor : editors)
        editor.startAt(read());
    {
        // Reported on the audio thread, as a learned controller does, without
        // an allocation.
        AM_STD::AudioThreadScope audioThread;
        qxr_test::RenderAllocationCounter allocations;
        for (int32_t id : {label, tuning, label})
            AM_AAX_Parameters::hostCallback(1, id, &instance.parameters, 0);
        EXPECT_EQ(allocations.count(), 0u);
    }
    for (AM_ComplexUpdateCursor& editor : editors)
    {
        std::vector<int32_t> taken;
        EXPECT_TRUE(editor.take(read(), [&](int32_t id) { taken.push_back(id); }));
        EXPECT_EQ(taken, (std::vector<int32_t>{label, tuning}));
        taken.clear();
        EXPECT_TRUE(editor.take(read(), [&](int32_t id) { taken.push_back(id); }));
        EXPECT_TRUE(taken.empty());
    }
}

// The engine orders its published parameters by revision, not by internal
// index: the editor finds a parameter's AAX identifier by the published index
// its record carries, so a knob moves its own parameter in the host and a
// host update reaches the knob of that parameter.
TEST(AaxProduct, TheEditorNamesEachParameterByTheEnginesPublishedIndex)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    instance.controller.automates = false;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    AM_AAX_ViewInterface provider(&instance.parameters, nullptr, nullptr);
    auto viewMan = std::make_unique<AM_ViewMan>(&provider);

    std::string wrong; // "internal:editor/engine" of the records named wrongly
    int32_t rank = 0;
    int32_t moved = -1; // a float whose published index is not its rank
    for (int32_t internal = 0; internal < audioMan->getNumParameters(false); ++internal)
    {
        const ParamInfo* info = audioMan->getParamInfo(internal, false);
        ASSERT_NE(info, nullptr);
        const int32_t published = audioMan->getPublishedIndex(internal);
        const int32_t expected = info->isDataBlock() ? -1 : published;
        if (provider.publishedIndexOf(internal) != expected)
            wrong += " " + std::to_string(internal) + ":" +
                     std::to_string(provider.publishedIndexOf(internal)) + "/" +
                     std::to_string(expected);
        const ParamInfo* shown = expected >= 0 ? provider.getParamInfo(expected, true) : nullptr;
        if (expected >= 0 && (!shown || static_cast<int32_t>(shown->ParamID) != internal))
            wrong += " published " + std::to_string(expected);
        if (published < 0)
            continue;
        if (moved < 0 && published != rank && (info->type & 0xFF) == AM_ParamType::kFloat)
            moved = internal;
        ++rank;
    }
    EXPECT_EQ(wrong, "");

    ASSERT_GE(moved, 0) << "the product publishes out of internal order";
    const ParamInfo* info = audioMan->getParamInfo(moved, false);
    const float wanted = info->minValue + (info->maxValue - info->minValue) * 0.75f;
    provider.view_setParameter(moved, &wanted);
    EXPECT_NEAR(audioMan->getParameterValue(moved, false), wanted,
                (info->maxValue - info->minValue) * 1e-4f)
        << info->longName << " moved in the host";
    viewMan->beforeDelete();
}

// The AAX editor reaches the engine's state only through custom data: the
// state undo record takes it and gives it back, and a preset file's state
// is loaded through the engine's checks.
TEST(AaxProduct, TheEditorsStateTravelsThroughCustomDataForUndoAndPresetFiles)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    AM_AAX_ViewInterface provider(&instance.parameters, nullptr, nullptr);
    auto viewMan = std::make_unique<AM_ViewMan>(&provider);
    const int32_t swing = audioMan->findParameterID("PCore", "Swing");
    const auto value = [&] { return audioMan->getParameterValue(swing, false); };
    audioMan->setParameterValue(swing, 30.0f, false);

    qxr_test::LogCapture log;
    const std::vector<uint8_t> state = provider.getStateInfo("Presets");
    ASSERT_FALSE(state.empty());
    EXPECT_TRUE(log.contains("State size " + std::to_string(state.size())));
    EXPECT_NE(std::string(state.begin(), state.end()).find("\nSwing=30"), std::string::npos);

    viewMan->beginUndo(new AM_ViewControl_StateUndo(viewMan.get(), nullptr, nullptr));
    audioMan->setParameterValue(swing, 60.0f, false);
    viewMan->endUndo();
    viewMan->undo();
    EXPECT_FLOAT_EQ(value(), 30.0f) << "undo gave the state back";
    viewMan->redo();
    EXPECT_FLOAT_EQ(value(), 60.0f);

    const std::string preset = "#AM=Quintar\n#cm=PCore\nSwing=44\n";
    EXPECT_EQ(
        provider.loadPresetFileState(preset.data(), static_cast<int32_t>(preset.size()), "Presets"),
        "");
    EXPECT_FLOAT_EQ(value(), 44.0f);
    const std::string broken = std::string(300, '\x01');
    EXPECT_NE(
        provider.loadPresetFileState(broken.data(), static_cast<int32_t>(broken.size()), "Presets"),
        "");
    EXPECT_FLOAT_EQ(value(), 44.0f) << "a refused file changes nothing";
    viewMan->beforeDelete();
}

// With the product's engine: the host's chunk stays the active one while
// the instance plays and its engine ticks, through the load of a chunk too;
// a preset the editor loads makes it unequal.
TEST(AaxProduct, TheHostsChunkStaysActiveUntilTheSoundChanges)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    constexpr AAX_CTypeID kVexo = AAX_fourCC("vexo");
    uint32_t size = 0;
    ASSERT_EQ(instance.parameters.GetChunkSize(kVexo, &size), AAX_SUCCESS);
    std::vector<char> bytes(AAX_kChunkHeaderBytes + size);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
    ASSERT_EQ(instance.parameters.GetChunk(kVexo, chunk), AAX_SUCCESS);
    const auto equal = [&]
    {
        bool same = false;
        EXPECT_EQ(instance.parameters.CompareActiveChunk(chunk, &same), AAX_SUCCESS);
        return same;
    };
    const auto play = [&]
    {
        for (int block = 0; block < 8; ++block)
        {
            instance.driven.process(&AM_AAX::processStereo, 512);
            AM_VST_UiTick::runOwnTick(UINT64_MAX / 2 + static_cast<uint64_t>(block) * 100'000'000);
        }
    };
    ASSERT_EQ(instance.parameters.SetChunk(kVexo, chunk, static_cast<uint32_t>(bytes.size())),
              AAX_SUCCESS);
    play();
    EXPECT_TRUE(equal());

    AM_AAX_ViewInterface provider(&instance.parameters, nullptr, nullptr);
    auto viewMan = std::make_unique<AM_ViewMan>(&provider);
    EXPECT_TRUE(equal()) << "an open editor changes no sound";
    const std::string preset = "#AM=Quintar\n#cm=PCore\nSwing=44\n";
    EXPECT_EQ(
        provider.loadPresetFileState(preset.data(), static_cast<int32_t>(preset.size()), "Presets"),
        "");
    play();
    EXPECT_FALSE(equal()) << "the editor loaded a preset";
    ASSERT_EQ(instance.parameters.SetChunk(kVexo, chunk, static_cast<uint32_t>(bytes.size())),
              AAX_SUCCESS);
    play();
    EXPECT_TRUE(equal());
    viewMan->beforeDelete();
}

// The host reads each parameter's normalized value and writes it back, as
// it does after a chunk load and for its automation: the engine's values
// stay as they were, 15 of 0..100 stays 15, not 15.000001.
TEST(AaxProduct, ValuesReadAndWrittenBackStayAsTheyWere)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    const AAX_CParameterManager& host = instance.parameters.ParameterManager();
    for (const float fraction : {0.15f, 0.3f, 0.7f, 0.33f})
    {
        for (int32_t i = 0; i < audioMan->getNumParameters(true); ++i)
        {
            const ParamInfo* info = audioMan->getParamInfo(i, true);
            ASSERT_NE(info, nullptr);
            const float range = info->maxValue - info->minValue;
            audioMan->setParameterValue(i, info->minValue + std::round(range * fraction), true);
        }
        instance.parameters.UpdateParametersInHost();
        for (int32_t k = 1; k < host.NumParameters(); ++k)
        {
            const AAX_IParameter* parameter = host.GetParameter(k);
            const int32_t published =
                AM_AAX_Parameters::parseParamId(parameter->Identifier().Get());
            const float before = audioMan->getParameterValue(published, true);
            EXPECT_EQ(instance.parameters.UpdateParameterNormalizedValue(
                          parameter->Identifier().Get(), parameter->GetNormalizedValue(), 0),
                      AAX_SUCCESS);
            EXPECT_EQ(audioMan->getParameterValue(published, true), before)
                << parameter->Name().Get() << " at " << fraction;
        }
    }
}

// The AAX editor shows every whole value of the product's integer
// parameters as the editor of the other formats does: a name where the
// parameter's list has one, the number where it has none (the AAX editor
// showed an empty field for a value past its list); an oscillator's
// TuneModus 4 is named "Clocked".
TEST(AaxProduct, TheEditorShowsEveryWholeValueAsTheOtherFormatsEditorDoes)
{
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    AM_AAX_ViewInterface provider(&instance.parameters, nullptr, nullptr);
    provider.attachViewMan(nullptr);
    AM_Base_View_Interface other(audioMan);
    other.attachViewMan(nullptr);
    int32_t compared = 0;
    for (int32_t i = 0; i < audioMan->getNumParameters(false); ++i)
    {
        const ParamInfo* info = audioMan->getParamInfo(i, false);
        ASSERT_NE(info, nullptr);
        if ((info->type & 0xFF) != AM_ParamType::kInteger || info->maxValue - info->minValue > 128)
            continue;
        for (float v = info->minValue; v <= info->maxValue; v += 1.0f)
        {
            char shown[40] = "left";
            char expected[40] = "left";
            provider.getValueString(i, &v, shown, sizeof shown);
            other.getValueString(i, &v, expected, sizeof expected);
            EXPECT_STREQ(shown, expected) << info->longName << " at " << v;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
    const int32_t mode = audioMan->findParameterID("Osc1", "TMode");
    ASSERT_GE(mode, 0);
    const float semitone = 0.0f;
    const float clocked = 4.0f;
    char text[40] = {};
    provider.getValueString(mode, &semitone, text, sizeof text);
    EXPECT_STREQ(text, "Semitone");
    provider.getValueString(mode, &clocked, text, sizeof text);
    EXPECT_STREQ(text, "Clocked");
}

using AaxProductPrograms = qxr_test::ProductDataFolder;

// An editor's view that notes what reaches it, and on which thread.
struct RecordingView : AM_AAX_ViewSeam
{
    void extern_setParameter(int32_t index, const float* value, bool) override
    {
        told.emplace_back(index, *value);
        note(values);
    }
    void presentPresetChanged() override { note(presets); }
    void note(int& count)
    {
        ++count;
        onAudioThread += AM_STD::onAudioThread() ? 1 : 0;
    }
    int values = 0;
    int presets = 0;
    int onAudioThread = 0;
    std::vector<std::pair<int32_t, float>> told; // (internal index, value)
};

// A MIDI program change in a block while the editor is open: the engine
// loads the program on the audio thread, and the editor hears of it at the
// editor's next timer call on the host's main thread, never from the audio
// thread (which may neither wait for the editor's locks nor allocate).
TEST_F(AaxProductPrograms, AProgramChangeReachesTheOpenEditorOffTheAudioThread)
{
    qxr_test::writeSwingPrograms(presets("MIDI Programs"));
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    RecordingView view;
    ASSERT_EQ(aax_test::registerView(instance.parameters, &view), AAX_SUCCESS);
    AM_AAX_EffectGUI_Win gui;
    ASSERT_EQ(gui.Initialize(&instance.parameters), AAX_SUCCESS);
    instance.driven.process(&AM_AAX::processStereo, 256);

    {
        qxr_test::RenderAllocationCounter allocations;
        instance.driven.midiIn.addMessage(0, 0xC0, 1, 0);
        instance.driven.process(&AM_AAX::processStereo, 256);
        EXPECT_EQ(allocations.count(), 0u);
    }
    const int32_t swing = audioMan->findParameterID("PCore", "Swing");
    EXPECT_FLOAT_EQ(audioMan->getParameterValue(swing, false), 20.0f) << "program two plays";
    EXPECT_EQ(view.onAudioThread, 0);
    EXPECT_EQ(view.presets, 0) << "nothing before the editor's timer";

    EXPECT_EQ(gui.TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ(view.presets, 1);
    EXPECT_EQ(view.onAudioThread, 0);
    gui.TimerWakeup();
    EXPECT_EQ(view.presets, 1) << "told once";
    gui.Uninitialize();
}

// A learned controller moves a published parameter in a block while the
// editor is open: the host's parameter takes the value at once, and the
// editor's knob at the editor's next timer call, as it does for an
// unpublished one; the host tells the editor nothing of a value the
// plug-in set into its parameter.
TEST_F(AaxProductPrograms, ALearnedControllerMovesThePublishedKnobOfTheOpenEditor)
{
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
                        "1:74=ENV1:Dec, normal, 0, Continuous7bit, No\n");
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    const int32_t decay = audioMan->findParameterID("ENV1", "Dec");
    const int32_t published = audioMan->getPublishedIndex(decay);
    ASSERT_GE(published, 0);
    const std::string identifier = AM_AAX_Parameters::paramIdToString(published);
    RecordingView view;
    ASSERT_EQ(aax_test::registerView(instance.parameters, &view), AAX_SUCCESS);
    AM_AAX_EffectGUI_Win gui;
    ASSERT_EQ(gui.Initialize(&instance.parameters), AAX_SUCCESS);
    instance.driven.process(&AM_AAX::processStereo, 256);
    gui.TimerWakeup();
    view.told.clear();

    instance.driven.midiIn.addMessage(0, 0xB0, 74, 127);
    instance.driven.process(&AM_AAX::processStereo, 256);
    EXPECT_FLOAT_EQ(audioMan->getParameterValue(decay, false), 100.0f);
    double normalized = 0.0;
    ASSERT_EQ(instance.parameters.GetParameterNormalizedValue(identifier.c_str(), &normalized),
              AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(normalized, 1.0) << "the host's parameter";
    EXPECT_TRUE(view.told.empty()) << "nothing from the audio thread";

    gui.TimerWakeup();
    const std::vector<std::pair<int32_t, float>> told = {{decay, 100.0f}};
    EXPECT_EQ(view.told, told);
    gui.TimerWakeup();
    EXPECT_EQ(view.told, told) << "told once";
    gui.Uninitialize();
}

// A learned controller turned while the host bypasses the instance moves its
// parameter all the same: after the bypass the patch plays with it.
TEST_F(AaxProductPrograms, ALearnedControllerTurnedWhileBypassedMovesItsParameter)
{
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
                        "1:74=ENV1:Dec, normal, 0, Continuous7bit, No\n");
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    const int32_t decay = audioMan->findParameterID("ENV1", "Dec");
    instance.driven.midiIn.addMessage(0, 0xB0, 74, 0);
    instance.driven.process(&AM_AAX::processStereo, 256);
    ASSERT_FLOAT_EQ(audioMan->getParameterValue(decay, false), 0.0f);
    instance.driven.bypass = 1;
    instance.driven.process(&AM_AAX::processStereo, 256);
    instance.driven.midiIn.addMessage(0, 0xB0, 74, 127);
    instance.driven.process(&AM_AAX::processStereo, 256);
    instance.driven.bypass = 0;
    instance.driven.process(&AM_AAX::processStereo, 256);
    EXPECT_FLOAT_EQ(audioMan->getParameterValue(decay, false), 100.0f);
}

// A learned controller turned after the host loaded its chunk changes the
// sound as the host's own automation does: the host's chunk is no longer
// the active one, until the host loads it again. Playing alone, with the
// engine's tick, leaves it active.
TEST_F(AaxProductPrograms, ALearnedControllerMakesTheHostsChunkUnequal)
{
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
                        "1:74=ENV1:Dec, normal, 0, Continuous7bit, No\n");
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    constexpr AAX_CTypeID kVexo = AAX_fourCC("vexo");
    uint32_t size = 0;
    ASSERT_EQ(instance.parameters.GetChunkSize(kVexo, &size), AAX_SUCCESS);
    std::vector<char> bytes(AAX_kChunkHeaderBytes + size);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
    ASSERT_EQ(instance.parameters.GetChunk(kVexo, chunk), AAX_SUCCESS);
    const auto equal = [&]
    {
        bool same = false;
        EXPECT_EQ(instance.parameters.CompareActiveChunk(chunk, &same), AAX_SUCCESS);
        return same;
    };
    uint64_t tick = UINT64_MAX / 2;
    const auto play = [&](int32_t blocks)
    {
        for (int32_t block = 0; block < blocks; ++block)
        {
            instance.driven.process(&AM_AAX::processStereo, 256);
            AM_VST_UiTick::runOwnTick(tick += 100'000'000);
        }
    };
    ASSERT_EQ(instance.parameters.SetChunk(kVexo, chunk, static_cast<uint32_t>(bytes.size())),
              AAX_SUCCESS);
    play(8);
    EXPECT_TRUE(equal());
    instance.driven.midiIn.addMessage(0, 0xB0, 74, 127);
    play(1);
    EXPECT_FALSE(equal()) << "the controller moved ENV1 decay";
    ASSERT_EQ(instance.parameters.SetChunk(kVexo, chunk, static_cast<uint32_t>(bytes.size())),
              AAX_SUCCESS);
    play(8);
    EXPECT_TRUE(equal());
}

// The host keeps its own copy of every value, which it shows and records:
// a learned controller turned with the editor closed reaches the host's
// automation at the plug-in's own tick, and a chunk the host loads tells it
// the values that moved. The host's answers change nothing more, so its
// chunk stays the active one.
TEST_F(AaxProductPrograms, ValuesTheEngineMovesReachTheHostsAutomation)
{
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
                        "1:74=ENV1:Dec, normal, 0, Continuous7bit, No\n");
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    ProductInstance instance;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    const int32_t decay = audioMan->findParameterID("ENV1", "Dec");
    const std::string id = AM_AAX_Parameters::paramIdToString(audioMan->getPublishedIndex(decay));
    constexpr AAX_CTypeID kVexo = AAX_fourCC("vexo");
    uint32_t size = 0;
    ASSERT_EQ(instance.parameters.GetChunkSize(kVexo, &size), AAX_SUCCESS);
    std::vector<char> bytes(AAX_kChunkHeaderBytes + size);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
    ASSERT_EQ(instance.parameters.GetChunk(kVexo, chunk), AAX_SUCCESS);
    std::vector<std::string>& calls = instance.controller.automation.calls;
    uint64_t tick = UINT64_MAX / 2;
    const auto play = [&](int32_t blocks)
    {
        for (int32_t block = 0; block < blocks; ++block)
        {
            instance.driven.process(&AM_AAX::processStereo, 256);
            AM_VST_UiTick::runOwnTick(tick += 100'000'000);
        }
    };
    // The host applies every request, as its automation does.
    const auto answer = [&]
    {
        for (const std::string& call : calls)
        {
            char requested[32] = {};
            double normalized = -1.0;
            ASSERT_EQ(std::sscanf(call.c_str(), "SetParameterNormalizedValue %31s %lf", requested,
                                  &normalized),
                      2)
                << call;
            EXPECT_EQ(instance.parameters.UpdateParameterNormalizedValue(requested, normalized, 0),
                      AAX_SUCCESS);
        }
        calls.clear();
    };
    ASSERT_EQ(instance.parameters.SetChunk(kVexo, chunk, static_cast<uint32_t>(bytes.size())),
              AAX_SUCCESS);
    play(4);
    answer();
    ASSERT_FLOAT_EQ(audioMan->getParameterValue(decay, false), 50.0f);

    instance.driven.midiIn.addMessage(0, 0xB0, 74, 127);
    instance.driven.process(&AM_AAX::processStereo, 256);
    EXPECT_FLOAT_EQ(audioMan->getParameterValue(decay, false), 100.0f);
    EXPECT_TRUE(calls.empty()) << "nothing from the audio thread";
    AM_VST_UiTick::runOwnTick(tick += 100'000'000);
    EXPECT_EQ(calls, std::vector<std::string>{"SetParameterNormalizedValue " + id + " 1"});
    play(2);
    EXPECT_EQ(calls.size(), 1u) << "told once";
    answer();
    EXPECT_FLOAT_EQ(audioMan->getParameterValue(decay, false), 100.0f);

    ASSERT_EQ(instance.parameters.SetChunk(kVexo, chunk, static_cast<uint32_t>(bytes.size())),
              AAX_SUCCESS);
    EXPECT_EQ(calls, std::vector<std::string>{"SetParameterNormalizedValue " + id + " 0.5"})
        << "the chunk's decay";
    answer();
    play(2);
    bool equal = false;
    EXPECT_EQ(instance.parameters.CompareActiveChunk(chunk, &equal), AAX_SUCCESS);
    EXPECT_TRUE(equal);
    EXPECT_FLOAT_EQ(audioMan->getParameterValue(decay, false), 50.0f);
}

} // namespace
