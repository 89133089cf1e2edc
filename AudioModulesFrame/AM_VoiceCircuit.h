// The voice circuit as the framework knows it: a circuit whose modules hold
// eight voice copies of their state, with its own parameters from the voice
// circuit table after those of the circuit. Voice allocation and the
// per-voice processing belong to the audio engine, which derives from this
// class; until then its process function runs the modules once per chunk as
// every circuit does.
#pragma once

#include "AudioModulesFrame/AM_Circuit.h"

#include <cstdint>

enum class AM_VoiceCircuitConfig
{
    Full,              // 34 own parameters
    Reduced,           // 15 own parameters, four voice modes
    ReducedThreeModes, // 15 own parameters, three voice modes
};

struct AM_VoiceCircuitOptions
{
    AM_VoiceCircuitConfig configuration = AM_VoiceCircuitConfig::Full;
    // Parameter 0 counts voices as numbers ("2" ... "8") instead of words.
    bool countVoicesByNumber = true;
    // Mode names of its own (null: the voice modes of the table).
    const AM_String32* modeNames = nullptr;
    int32_t modeNameCount = 0;
    // Parameter 25 defaults to on.
    bool continuousEnvelopesOn = false;
};

class AM_VoiceCircuit : public AM_CircuitObject
{
public:
    static constexpr const char* kName = "VCC: VoiceCircuit";
    static constexpr int32_t kChildVoices = 8;

    // The product's circuit uses the default options.
    AM_VoiceCircuit(AM_AudioOwner* owner, int32_t channels,
                    const AM_VoiceCircuitOptions& options = AM_VoiceCircuitOptions{});

    // The circuit's routing, switch and sync parameters first, then the
    // voice circuit's own records. A circuit with mode names of its own
    // writes their number minus 1 into the shared "Mode" record's maximum
    // whenever it hands out one of its own descriptors.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    // Own parameters are kept by the parameter manager; the circuit's go to
    // the circuit.
    void setParameter(int32_t localIndex, float value, float sampleRate) override;

    int32_t getOwnParameterCount() const { return ownCount; }

private:
    AM_VoiceCircuitOptions options;
    int32_t ownCount;
};
