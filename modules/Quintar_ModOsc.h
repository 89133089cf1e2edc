// The parameter module of one of the oscillator voice's oscillators ("Osc1:
// Oscillator1" index 0, "Osc2: Oscillator2" index 1): tuning, phase, phase
// and frequency modulation, phase distortion, fractal shaping and volume of
// oscillator lane `index`, kept in the voice's parameter block. After a state
// of an old revision was loaded it repairs the phase-modulation depth.
//
// Thread: as every child of the oscillator voice; receiveMessage on the
// thread that loads a state.
#pragma once

#include "modules/Quintar_OscChild.h"

class Quintar_ModOsc : public Quintar_OscChild
{
public:
    static constexpr int32_t kParameterCount = 25;
    static constexpr int32_t kTableRows = 25;
    // States of revisions 1 to this one get the repair.
    static constexpr uint32_t kLastRepairedRevision = 2402;

    enum Parameter : int32_t
    {
        kTuneModus = 0,
        kTune = 1,
        kFineTuneType = 2,
        kFineTune = 3,
        kPhase = 4,
        kPhaseReset = 5,
        kPhaseModSrc = 6,
        kPhaseModDepth = 7,
        kPhaseModRes = 8,
        kFreqModSrc = 9,
        kFreqModDepth = 10,
        kFreqModRes = 11,
        kVolume = 12,
        kVolumeModSrc = 13,
        kVolumeModDepth = 14,
        kPDWave1 = 15,
        kPDWave2 = 16,
        kPDValue = 17,
        kPDModSrc = 18,
        kPDModDepth = 19,
        kFractalType = 20,
        kFractalValue = 21,
        kFractalModSrc = 22,
        kFractalModDepth = 23,
        kLabel = 24,
    };

    // index: the oscillator lane, 0 to 3.
    Quintar_ModOsc(AM_AudioOwner* owner, const char* name, AM_AudioObject* oscillatorVoice,
                   int32_t index);

    // The base's handling, then the repair on AM_Msg::kStateRead: for revisions 1 to
    // 2402, a PhaseModRes of "lin 100Hz" or "lin 1kHz" with the voice's
    // Quality below 1 halves PhaseModDepth through the parameter manager; a
    // locked depth is left alone unless the state was loaded in mode 1
    // (pointer: the load mode, or null).
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // Null outside the table.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    void* getParameterPointer(int32_t localIndex) override;
};
