// The product's patch: the seventeen modules in their circuits, in the order
// the parameter table, the presets and the event chains rely on.
#include "modules/QuintarXR_AudioMan.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "ObjectLibrary/AM_Lfo.h"
#include "ObjectLibrary/AM_ModMapper.h"
#include "modules/AM_Oscilloscope.h"
#include "modules/AM_SimpleVoiceMixer.h"
#include "modules/Dorvik_Delay.h"
#include "modules/Quintar_ADSR.h"
#include "modules/Quintar_Filter.h"
#include "modules/Quintar_Lag.h"
#include "modules/Quintar_ModOsc.h"
#include "modules/Quintar_Multiple.h"
#include "modules/Quintar_Osc.h"
#include "modules/Quintar_Sequencer.h"

namespace
{

// Adds module to parent; a refused module is logged and deleted, so the
// patch lacks it but nothing leaks. Returns the module when it joined.
template <typename Module>
Module* addTo(AM_AudioObject* parent, Module* module)
{
    if (parent->add(module))
        return module;
    AM_STD::log("ALERT! %s refused %s", parent->getName(), module->getName());
    delete module;
    return nullptr;
}

// As addTo, for the main loop of manager.
template <typename Module>
Module* addToMain(AM_AudioMan* manager, Module* module)
{
    if (manager->addToMainLoop(module))
        return module;
    AM_STD::log("ALERT! the main loop refused %s", module->getName());
    delete module;
    return nullptr;
}

} // namespace

void QuintarXR_AudioMan::onTimerElapsed(double)
{
    if (mapper)
        mapper->serveBuildRequests();
}

void QuintarXR_AudioMan::createModules()
{
    if (!isProduct())
        return;

    auto* circuit = new AM_VoiceCircuit(this);
    circuit->setStandardLayout();
    circuit->setVoiceCountList(true);
    if (!addToMain(this, circuit))
        return;

    for (const char* name : {"ENV1: Env1", "ENV2: Env2"})
    {
        if (auto* envelope = addTo(circuit, new Quintar_ADSR(this, name)))
        {
            envelope->setAlwaysActive(true);
            envelope->setTriggerSourceNames(triggerSourceNames(), kTriggerSourceCount);
        }
    }

    if (auto* lfo = addTo(circuit, new AM_Lfo(this, "LFO1: LFO1")))
    {
        lfo->setProcessVariant(1);
        lfo->setAlwaysActive(true);
        lfo->setFadeShape(1);
        lfo->setFadeTimeScale(2.5f);
    }

    mapper = addTo(circuit, new AM_ModMapper(this, "MMap1: MMap1"));
    if (mapper)
    {
        mapper->setAlwaysActive(true);
        mapper->allocateTapMaps();
    }

    // The voice writes its two outputs to channels of their own. On the
    // circuit's output channels the next voice's output would overwrite
    // what the mixers had summed of the voices before it, and the second
    // mixer would read the first one's right output.
    auto* voice = new Quintar_Osc(this);
    voice->setIOSpec(0, kVoiceAudioChannel);
    voice = addTo(circuit, voice);
    if (voice)
    {
        if (mapper)
        {
            voice->setTapMap(0, mapper->getTapMaps());
            voice->setTapMapSource(0, mapper->getTapMapsAddress());
        }
        addTo(voice, new Quintar_ModOsc(this, "Osc1: Oscillator1", voice, 0));
        addTo(voice, new Quintar_ModOsc(this, "Osc2: Oscillator2", voice, 1));
        addTo(voice, new Quintar_Multiple<Quintar_OscParams>(this, "Multi1: Multiple1", voice, 0));
        addTo(voice, new Quintar_Multiple<Quintar_OscParams>(this, "Multi2: Multiple2", voice, 1));
        addTo(voice, new Quintar_Filter<Quintar_OscParams>(this, "Filt1: Filter1", voice, 0));
        addTo(voice, new Quintar_Lag(this, "Lag1: Lag1", voice, 0));
    }

    auto* mixer1 = new AM_SimpleVoiceMixer(this, "VCA1: VoiceMix1");
    mixer1->setPanSwitch(true);
    mixer1->setIOSpec(kVoiceAudioChannel, 0);
    mixer1 = addTo(circuit, mixer1);
    auto* mixer2 = new AM_SimpleVoiceMixer(this, "VCA2: VoiceMix2");
    mixer2->setPanSwitch(true);
    mixer2->setIOSpec(kVoiceAudioChannel, 0);
    if (mixer1)
        mixer2->setPartner(1, mixer1);
    addTo(circuit, mixer2);

    // The sequencer keeps its values in the oscillator voice; without the
    // voice it would have nowhere to keep them.
    if (voice)
        addToMain(this, new Quintar_Sequencer(this, "Seq1: Sequencer1", voice, 0));
    addToMain(this, new AM_Oscilloscope(this, "Scope1: Scope1"));
    addToMain(this, new Dorvik_Delay(this, "Delay1: Delay"));
}
