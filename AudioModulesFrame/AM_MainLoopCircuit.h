// The instance's global circuit as the framework knows it: a circuit with
// three own parameters (output level, random amount, randomise trigger)
// before those of the circuit. The audio engine derives from it for the
// controller ramps of its process function; until then it runs its modules
// once per chunk as every circuit does.
#pragma once

#include "AudioModulesFrame/AM_Circuit.h"

#include <cstdint>

class AM_MainLoopCircuit : public AM_CircuitObject
{
public:
    static constexpr const char* kName = "main: Main Output";
    static constexpr int32_t kOwnCount = 3;

    AM_MainLoopCircuit(AM_AudioOwner* owner, int32_t channels);

    // The three own values follow the circuit's data in its parameter block.
    int32_t getParameterBlockSize() override;
    // Writes the own parameters' defaults after the circuit's set-up.
    void setup(AM_ProcessContext* context) override;
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    void* getParameterPointer(int32_t localIndex) override;
    // Setting "RnDmB" (own parameter 2) to a value other than 0 prints
    // "randomizing..." and randomises the circuit's modules by the amount
    // held in "RnDm". Thread: the thread that edits the instance.
    void setParameter(int32_t localIndex, float value, float sampleRate) override;

    // Thread: audio. The main volume in percent, or 100 while full volume
    // is on.
    float getVolume();
    void setFullVolume(bool on) { fullVolume = on; }

private:
    struct OwnValues
    {
        float output;
        float random;
        int32_t randomize;
        int32_t unused;
    };
    OwnValues* ownValues();

    bool fullVolume = false;
};
