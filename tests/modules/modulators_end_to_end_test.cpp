// The per-voice modulators in an engaged audio manager: a voice circuit with
// two envelopes, the LFO, the modulation mapper, a stand-in for the
// oscillator voice and the two voice mixers, played with notes through the
// event queue. The parameter manager gathers their tables, the gate events
// and the voice circuit's messages reach them, the mixers end the voices
// when the envelope has run out, the second envelope follows the LFO's gate
// messages, and rendering allocates nothing.
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "ObjectLibrary/AM_Lfo.h"
#include "ObjectLibrary/AM_ModMapper.h"
#include "modules/AM_SimpleVoiceMixer.h"
#include "modules/Quintar_ADSR.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

const AM_String32 kTriggerNames[5] = {"Gate", "Loop", "LFO1", "ModSeq1", "ModSeq2"};

// Plays the part of the oscillator voice: a constant on the voice's two
// audio outputs (work channels 2 and 3) for every voice it runs for.
class SoundStandIn : public AM_AudioObject
{
public:
    explicit SoundStandIn(AM_AudioOwner* owner) : AM_AudioObject(owner, "PhsIV: QuintarXR")
    {
        setIOSpec(0, 2);
    }
    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 16; }
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override
    {
        for (uint32_t s = 16 * *chunkOffset; s < 16 * (*chunkOffset + *chunkLength) && s < 64; ++s)
        {
            context->workBuffer[64 * record->outputChannel + s] += 0.5f;
            context->workBuffer[64 * (record->outputChannel + 1) + s] += 0.25f;
        }
    }
};

struct PatchRig
{
    PatchRig() : manager(std::make_unique<AM_AudioMan>(nullptr, 2))
    {
        circuit = new AM_VoiceCircuit(manager.get(), 2);
        env1 = new Quintar_ADSR(manager.get(), "ENV1: Env1");
        env2 = new Quintar_ADSR(manager.get(), "ENV2: Env2");
        lfo = new AM_Lfo(manager.get(), "LFO1: LFO1");
        mapper = new AM_ModMapper(manager.get(), "MMap1: MMap1");
        sound = new SoundStandIn(manager.get());
        vca1 = new AM_SimpleVoiceMixer(manager.get(), "VCA1: VoiceMix1");
        vca2 = new AM_SimpleVoiceMixer(manager.get(), "VCA2: VoiceMix2");
        for (Quintar_ADSR* env : {env1, env2})
        {
            circuit->add(env);
            env->setAlwaysActive(true);
            env->setTriggerSourceNames(kTriggerNames, 5);
        }
        circuit->add(lfo);
        lfo->setProcessVariant(1);
        lfo->setAlwaysActive(true);
        lfo->setFadeShape(1);
        lfo->setFadeTimeScale(2.5f);
        circuit->add(mapper);
        mapper->setAlwaysActive(true);
        mapper->allocateTapMaps();
        circuit->add(sound);
        vca1->setPanSwitch(true);
        vca1->setIOSpec(2, 0);
        circuit->add(vca1);
        vca2->setPanSwitch(true);
        vca2->setPartner(1, vca1);
        vca2->setIOSpec(2, 0);
        circuit->add(vca2);
        manager->addToMainLoop(circuit);
        manager->engage();
        context = manager->getProcessContext();
        context->setSampleRate(48000.0);
        *static_cast<float*>(manager->getMainLoop()->getParameterPointer(0)) = 100.0f;
        left.assign(4096, 0.0f);
        right.assign(4096, 0.0f);
        context->hostOutputs[0] = left.data();
        context->hostOutputs[1] = right.data();
    }

    // Sets a module's parameter through the parameter manager.
    void set(AM_AudioObject* module, int32_t local, float value)
    {
        const int32_t index = manager->findParameterIndex(module->getModuleIndex(), local);
        ASSERT_GE(index, 0);
        manager->setParameterValue(index, value, false);
    }
    float get(AM_AudioObject* module, int32_t local)
    {
        return manager->getParameterValue(
            manager->findParameterIndex(module->getModuleIndex(), local), false);
    }
    // The index of a modulation source of the parameter manager's list.
    int32_t source(const char* name)
    {
        const AM_ParaMan* paraMan = manager->getParaMan();
        for (int32_t i = 0; i < paraMan->getNumModSources(); ++i)
            if (std::strcmp(paraMan->getModSourceNames()[i].name, name) == 0)
                return i;
        return -1;
    }
    // The VCA selector's value (an index of the second list) of a source.
    int32_t secondSource(const char* name)
    {
        const AM_ParaMan* paraMan = manager->getParaMan();
        for (int32_t i = 0; i < paraMan->getReducedSourceCount(); ++i)
            if (std::strcmp(paraMan->getReducedSourceNames()[i].name, name) == 0)
                return i;
        return -1;
    }
    void noteOn(float key)
    {
        manager->receiveMidiEvent(AM_MidiEventType::kNote, 0, key, 100.0f, 0);
    }
    void noteOff(float key) { manager->receiveMidiEvent(AM_MidiEventType::kNote, 0, key, 0, 0); }
    void render(uint32_t n = 64)
    {
        context->numSamples = n;
        manager->renderMultiChannel();
    }
    int32_t sounding() const
    {
        int32_t count = 0;
        for (int32_t v = 0; v < 8; ++v)
            count += circuit->getVoice(v).playing >= 1 ? 1 : 0;
        return count;
    }
    float peak(uint32_t n = 64) const
    {
        float p = 0.0f;
        for (uint32_t s = 0; s < n; ++s)
            p = std::max(p, std::fabs(left[s]));
        return p;
    }

    std::unique_ptr<AM_AudioMan> manager;
    AM_VoiceCircuit* circuit = nullptr;
    Quintar_ADSR* env1 = nullptr;
    Quintar_ADSR* env2 = nullptr;
    AM_Lfo* lfo = nullptr;
    AM_ModMapper* mapper = nullptr;
    SoundStandIn* sound = nullptr;
    AM_SimpleVoiceMixer* vca1 = nullptr;
    AM_SimpleVoiceMixer* vca2 = nullptr;
    AM_ProcessContext* context = nullptr;
    std::vector<float> left;
    std::vector<float> right;
};

TEST(ModulatorsEndToEnd, TheParameterManagerGathersTheTablesAndDefaults)
{
    PatchRig rig;
    EXPECT_EQ(rig.get(rig.env1, Quintar_ADSR::kDecay), 50.0f);
    EXPECT_EQ(rig.get(rig.lfo, AM_Lfo::kSync), 2.0f);
    EXPECT_EQ(rig.get(rig.mapper, AM_ModMapper::kNum), 17.0f);
    EXPECT_EQ(rig.get(rig.vca1, AM_SimpleVoiceMixer::kVol), 30.0f);
    EXPECT_GE(rig.source("Env1"), 1);
    EXPECT_GE(rig.source("LFO1 Sine"), 1);
    EXPECT_GE(rig.source("MMap1"), 1);
    EXPECT_EQ(rig.secondSource("Env1"), 1);
    EXPECT_EQ(rig.secondSource("Env2"), 2);
    // Set-up gave each module its lanes; reset pointed the mapper at its maps.
    EXPECT_EQ(rig.env1->getEnvelopeParams()->OutputLane, rig.source("Env1"));
    EXPECT_EQ(rig.lfo->getLfoParams()->FirstLane, rig.source("LFO1 Tri"));
    EXPECT_EQ(rig.mapper->getMapperParams()->tapMaps, rig.mapper->getTapMaps());
    EXPECT_EQ(rig.vca1->vcaLane(1), rig.source("Env1"));
}

TEST(ModulatorsEndToEnd, ANoteSoundsUntilItsEnvelopeHasBeenReleased)
{
    PatchRig rig;
    rig.set(rig.vca1, AM_SimpleVoiceMixer::kVCA, 1.0f); // Env1
    rig.set(rig.vca2, AM_SimpleVoiceMixer::kVCA, 1.0f);
    rig.set(rig.env1, Quintar_ADSR::kSustain, 50.0f);
    rig.noteOn(60.0f);
    for (int32_t i = 0; i < 40; ++i)
        rig.render();
    EXPECT_EQ(rig.sounding(), 1);
    EXPECT_GT(rig.peak(), 0.01f);
    EXPECT_EQ(rig.lfo->getFirstNoteFlag(), 1u); // message 82 reached the LFO
    rig.noteOff(60.0f);
    int32_t chunks = 0;
    while (rig.sounding() > 0 && chunks < 2000)
    {
        rig.render();
        ++chunks;
    }
    // Release 20 (0.16 s to 1 %) from 50: about 0.13 s, 100 chunks.
    EXPECT_GT(chunks, 80);
    EXPECT_LT(chunks, 140);
    rig.render();
    EXPECT_LT(rig.peak(), 1e-6f);
}

TEST(ModulatorsEndToEnd, TheSecondEnvelopeFollowsTheGateOfTheLfo)
{
    PatchRig rig;
    rig.set(rig.env2, Quintar_ADSR::kTrigger, 2.0f); // "LFO1"
    EXPECT_EQ(rig.env2->getTriggerSource(), rig.lfo);
    rig.set(rig.env2, Quintar_ADSR::kAttack, 0.0f);
    rig.set(rig.env2, Quintar_ADSR::kDecay, 0.0f);
    rig.set(rig.env2, Quintar_ADSR::kSustain, 100.0f);
    rig.set(rig.env2, Quintar_ADSR::kRelease, 0.0f);
    rig.set(rig.lfo, AM_Lfo::kSync, 4.0f); // 1/4 at 120 bpm: 2 Hz
    rig.set(rig.vca1, AM_SimpleVoiceMixer::kVCA, 1.0f);
    rig.noteOn(64.0f);
    const int32_t lane = rig.env2->getEnvelopeParams()->OutputLane;
    int32_t rises = 0;
    float previous = 0.0f;
    for (int32_t i = 0; i < 750; ++i) // 1 s
    {
        rig.render();
        const float value = rig.context->modCurrentValues[lane];
        if (previous < 0.5f && value > 0.5f)
            ++rises;
        previous = value;
    }
    EXPECT_GE(rises, 2);
    EXPECT_LE(rises, 3);
}

// A preset change sets the step count through the parameter queue and then
// the steps: the steps' thread builds the maps for the step count that
// waits in the queue, and the chunk that applies it takes them. A change of
// the step count alone reaches the mapper on the audio thread and waits for
// a build off it.
TEST(ModulatorsEndToEnd, TheMapsOfAPresetCarryItsStepCount)
{
    PatchRig rig;
    rig.render(); // the parameter manager's sets now go through its queue
    const int32_t num =
        rig.manager->findParameterIndex(rig.mapper->getModuleIndex(), AM_ModMapper::kNum);
    const int32_t stps =
        rig.manager->findParameterIndex(rig.mapper->getModuleIndex(), AM_ModMapper::kStps);
    std::vector<float> steps(128, 0.0f);
    steps[0] = -0.25f;
    steps[1] = 0.75f;
    rig.manager->setParameterValue(num, 0.0f, false); // N = 2, queued
    rig.manager->getParaMan()->setParameterValueComplex(stps, steps.data(), 512);
    EXPECT_FALSE(rig.mapper->isBuildWanted());
    rig.render(); // the queue is applied after the chunk's voices
    rig.render();
    EXPECT_EQ(rig.mapper->getMapperParams()->NumIndex, 0);
    EXPECT_EQ(rig.mapper->getTapMaps()[100], -0.25f);
    EXPECT_EQ(rig.mapper->getTapMaps()[1500], 0.75f);
    rig.mapper->serveBuildRequests(); // a chunk before the queue asked, needlessly
    rig.render();
    EXPECT_EQ(rig.mapper->getTapMaps()[1500], 0.75f);

    rig.manager->setParameterValue(num, 1.0f, false); // N = 3, the steps unchanged
    rig.render();
    rig.render();
    EXPECT_TRUE(rig.mapper->isBuildWanted());
    EXPECT_EQ(rig.mapper->getTapMaps()[1500], 0.75f);
    rig.mapper->serveBuildRequests(); // as the product's timer does
    rig.render();
    EXPECT_EQ(rig.mapper->getTapMaps()[1500], 0.0f); // step 2 of 3
    EXPECT_EQ(rig.mapper->getTapMaps()[1000], 0.75f);
}

TEST(ModulatorsEndToEnd, PlayingTheModulatorsAllocatesNothing)
{
    PatchRig rig;
    rig.set(rig.vca1, AM_SimpleVoiceMixer::kVCA, 1.0f);
    rig.set(rig.env2, Quintar_ADSR::kTrigger, 2.0f);
    rig.set(rig.mapper, AM_ModMapper::kMode, 2.0f);
    rig.set(rig.mapper, AM_ModMapper::kMSrc, static_cast<float>(rig.source("LFO1 Tri")));
    for (int32_t i = 0; i < 4; ++i)
        rig.render();
    std::vector<float> steps(128, 0.25f);
    qxr_test::RenderAllocationCounter counter;
    for (int32_t round = 0; round < 6; ++round)
    {
        rig.set(rig.lfo, AM_Lfo::kRestart, static_cast<float>(round % 4));
        steps[static_cast<size_t>(round)] = -0.5f;
        rig.manager->getParaMan()->setParameterValueComplex(
            rig.manager->findParameterIndex(rig.mapper->getModuleIndex(), AM_ModMapper::kStps),
            steps.data(), 512);
        for (int32_t i = 0; i < 12; ++i)
        {
            rig.noteOn(static_cast<float>(48 + (i * 5) % 24));
            rig.render(static_cast<uint32_t>(32 + (i * 37) % 200));
            if (i % 3 == 0)
                rig.noteOff(static_cast<float>(48 + ((i + 7) * 5) % 24));
        }
        for (int32_t i = 0; i < 30; ++i)
            rig.render();
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(rig.mapper->getBuiltCounter(), rig.mapper->getChangeCounter());
    EXPECT_EQ(rig.mapper->getTapMaps()[0], -0.5f);
}

} // namespace
