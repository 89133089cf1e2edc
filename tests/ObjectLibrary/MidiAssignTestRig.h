// Shared by the MIDI assignment, published table and audio preferences
// tests and their probe: an engaged parameter manager with a small patch, the
// provider over it, a stand-in for the audio manager's answer to message 191
// (the host callback with code 8), InterCom delivery as the editor does it
// ("iMSG") and a recorder of the messages queued for the editor panes.
//
// Header-only and free of GoogleTest, so that the probe can use it too.
#pragma once

#include "../AudioModulesFrame/ParamTestPatch.h"

#include "ObjectLibrary/AM_ParaManParameterProvider.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{

// Answers message 191 as the audio manager does: the host callback with
// code 8 and value 0.
class AudioManStandIn : public AM_Object
{
public:
    explicit AudioManStandIn(AM_AudioOwner& audioOwner) : owner(audioOwner)
    {
        setKind(AM_Kind::kAudioMan);
    }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        if (message == AM_Msg::kMidiAssignChanged)
            owner.callHost(8, 0);
        else
            AM_Object::receiveMessage(sender, message, argument, pointer);
    }
    const char* getName() const override { return "AudioMan"; }

private:
    AM_AudioOwner& owner;
};

// Hands InterCom messages for "Preferences" to the audio preferences, as
// the audio manager will.
class PreferencesTestOwner : public ParamTestOwner
{
public:
    bool receivePreferencesMessage(const char* subject, const char* body,
                                   AM_InterComObject* sender) override
    {
        ParamTestOwner::receivePreferencesMessage(subject, body, sender);
        if (!preferences)
            return false;
        preferences->receiveCom(subject, body, sender, provider.get());
        return true;
    }

    AM_PreferencesAudio* preferences = nullptr;
    std::unique_ptr<AM_ParaManParameterProvider> provider;
};

// Collects what a poll of the ring takes, one "addressee|subject|body" per
// addressee.
class PaneRecorder : public AM_InterComReceiver
{
public:
    void receiveCom(const AM_InterComMessage& message) override
    {
        for (int32_t a = 0; a < message.addresseeCount; ++a)
            messages.push_back(std::string(message.addressees[a]) + "|" + message.subject + "|" +
                               message.body);
    }
    std::vector<std::string> messages;
};

// A main loop with the parameter manager (and its core module "PCore:
// Core"), a filter module "VCF: Filter" whose cutoff answers to two short
// names, "Lfo: LFO" and "Dly: Delay" with published parameters, and an
// unpublished "Mix: Mixer"; engaged, with the provider and the audio-manager
// stand-in in the host.
struct MidiAssignRig
{
    MidiAssignRig()
    {
        ModuleShape filterShape;
        filterShape.paramBytes = 16;
        ParamInfo cutoff = flagged(floatParam("Cut", "Cutoff", 0, 127, 64), 0xE);
        static const char kCutNames[] = "Cut\0Freq\0";
        std::memset(cutoff.shortName, 0, sizeof cutoff.shortName);
        std::memcpy(cutoff.shortName, kCutNames, sizeof kCutNames);
        cutoff.linkByte = 1;
        filterShape.params = {cutoff, flagged(floatParam("Res", "Resonance", 0, 100, 0), 0x4),
                              flagged(intParam("Mode", "Filter Mode", 0, 3, 0), 0x4)};
        filter = new TestModule(&owner, "VCF: Filter", filterShape);
        owner.addToMainLoop(filter);
        ModuleShape lfoShape;
        lfoShape.params = {flagged(floatParam("Rate", "LFO Rate", 0, 20, 2), 0x4),
                           flagged(floatParam("Depth", "LFO Depth", 0, 1, 1), 0x4),
                           flagged(intParam("Wave", "LFO Wave", 0, 4, 0), 0x4)};
        owner.addToMainLoop(new TestModule(&owner, "Lfo: LFO", lfoShape));
        ModuleShape delayShape;
        delayShape.params = {flagged(floatParam("Time", "Delay Time", 0, 2000, 250), 0x4),
                             flagged(floatParam("Fb", "Feedback", 0, 100, 40), 0x4),
                             flagged(floatParam("Mix", "Delay Mix", 0, 100, 50), 0x4)};
        owner.addToMainLoop(new TestModule(&owner, "Dly: Delay", delayShape));
        ModuleShape mixerShape;
        mixerShape.params = {floatParam("Lvl", "Mixer Level", 0, 1, 1)};
        mixer = new TestModule(&owner, "Mix: Mixer", mixerShape);
        owner.addToMainLoop(mixer);
        owner.engage();
        // The defaults of "CtrlA" and "CtrlB" call the host during set-up,
        // before the audio manager counts as engaged and passes calls on.
        owner.hostCalls.clear();
        owner.provider = std::make_unique<AM_ParaManParameterProvider>(*owner.paraMan);
        audioMan.setHost(&owner.host);
    }
    ~MidiAssignRig() { audioMan.setHost(nullptr); }

    AM_ParaManParameterProvider& provider() { return *owner.provider; }
    int32_t id(const char* module, const char* parameter) const
    {
        return owner.idOf(module, parameter);
    }

    // Delivers "\@<addressees>\#<subject>\+<body>" through "iCom:iMSG".
    void deliver(const std::string& addressees, const std::string& subject, const std::string& body)
    {
        const std::string text = "\\@" + addressees + "\\#" + subject + "\\+" + body;
        owner.paraMan->setParameterValueComplex(owner.idOf("iCom", "iMSG"), text.c_str(),
                                                static_cast<uint32_t>(text.size() + 1));
    }
    // Takes the messages queued for the editor.
    std::vector<std::string> poll()
    {
        PaneRecorder recorder;
        AM_InterComPoller poller;
        poller.poll(*owner.paraMan, recorder);
        return recorder.messages;
    }

    PreferencesTestOwner owner;
    TestModule* filter = nullptr;
    TestModule* mixer = nullptr;
    AudioManStandIn audioMan{owner};
};

} // namespace qxr_test
