// What the parameter manager and the InterCom object need of the audio
// manager that owns them, beyond the face every audio object sees: the tree
// that numbers the parameters, the module directory, the product and host
// facts, the MIDI-learn commands, the meters it keeps and the instance's
// audio preferences. The audio manager implements this face.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioOwner.h"

#include <cstdint>

class AM_AudioObject;
class AM_InterComObject;
struct AM_ModuleInfo;

// The meters of the core module whose values the audio manager keeps.
enum class AM_OwnerMeter : int32_t
{
    MidiActivity, // "MidiLed"
    ChannelMeter, // "ChanMet"
    InputVU,      // "inVU"
    InputPeak,    // "inPeak"
    OutputVU,     // "outVU"
    OutputPeak,   // "outPeak"
};

class AM_ParaManOwner : public AM_AudioOwner
{
public:
    // Thread: the engaging thread. The instance's root circuit; its tree
    // numbers every parameter of the instance in pre-order.
    virtual AM_AudioObject* getRootCircuit() = 0;
    // Thread: the engaging thread. The number of modulation sources, "none"
    // at index 0 included (the count that AM_Msg::kModIndices raised).
    virtual int32_t getModulationSourceCount() = 0;

    // Thread: any. The module directory filled by AM_Msg::kFillDirectory.
    virtual int32_t getNumModules() = 0;
    // Null for an index outside the directory.
    virtual const AM_ModuleInfo* getModuleInfo(int32_t moduleIndex) = 0;
    // Thread: any. The module whose display name (or else short name) is
    // name, or null.
    virtual AM_AudioObject* findModuleObject(const char* name) = 0;

    // Thread: any. Facts of the product descriptor and the host.
    virtual bool hasModSources() = 0;
    virtual uint32_t getChannelsPerBus() = 0;
    virtual const char* getProductName() = 0;
    virtual const char* getHostName() = 0;
    virtual const char* getPluginAPI() = 0;
    // False once the host is known to want no multichannel layout.
    virtual bool getMultichannelLayout() = 0;

    // Thread: the engaging thread. The product's edits of the finished
    // parameter table, before the published IDs are built.
    virtual void adjustParameters() = 0;
    // Thread: the engaging thread. The controller number stored in the
    // preference "Control A Default" (which 0) or "Control B Default"
    // (which 1); -1 when the instance has no such preference.
    virtual int32_t getControllerDefault(int32_t which) = 0;

    // Thread: any. The next render rebuilds the modulation routing.
    virtual void requestMatrixUpdate() = 0;

    // Thread: the thread that sets the "MidiC" command (the user interface).
    // The MIDI-learn commands: delete every assignment of a parameter and
    // save; start learning a parameter (negative: stop learning); add a
    // parameter to those being learned; drop every assignment and save.
    virtual void unlearnParameter(int32_t id) = 0;
    virtual void learnParameter(int32_t id) = 0;
    virtual void addLearnParameter(int32_t id) = 0;
    virtual void clearMidiAssignments() = 0;

    // Thread: any. The two 16-entry level arrays (which 0 and 1), or null.
    virtual const float* getLevels(int32_t which) = 0;
    // Thread: any. Keeps the audio side measuring levels for a while.
    virtual void requestLevels() = 0;
    // Thread: any. The storage of one of the meters the manager keeps, or
    // null when it keeps none.
    virtual float* getMeterValue(AM_OwnerMeter meter) = 0;

    // Thread: the loading thread (set), any (get). The developer overrides
    // that the developer lines of a preset switch: 0 editor, 2 print the
    // published parameters, 3 print the binary state, 4 MIDI controller
    // smoothing (0 off, 1 light, 2 smooth), 5 debug MIDI note cases. An
    // override outside the owner's table is logged and ignored; reading
    // one gives 0.
    virtual void setOverride(int32_t which, uint32_t value) = 0;
    virtual uint32_t getOverride(int32_t which) = 0;

    // Thread: the delivering thread. Hands an InterCom message addressed to
    // "Preferences" to the instance's audio preferences; false when the
    // instance has none.
    virtual bool receivePreferencesMessage(const char* subject, const char* body,
                                           AM_InterComObject* sender) = 0;
};
