// The parameter module of the oscillator voice's filter ("Filt1: Filter1",
// index 0): inputs, input gain, cutoff and its modulation, key follow,
// resonance and its modulation of filter lane `index`, kept in the voice's
// parameter block of type Params. The rows' order is not the block's order.
//
// Thread: as every child of the oscillator voice.
#pragma once

#include "modules/Quintar_OscChild.h"

template <typename Params>
class Quintar_Filter : public Quintar_OscChild
{
public:
    static constexpr int32_t kParameterCount = 14;

    enum Parameter : int32_t
    {
        kInput = 0,
        kInputB = 1,
        kInputGain = 2,
        kCutoff = 3,
        kFreqModSrc1 = 4,
        kFreqModDepth1 = 5,
        kFreqModSrc2 = 6,
        kFreqModDepth2 = 7,
        kKeyFollow = 8,
        kResonance = 9,
        kResCVSrc = 10,
        kDCBlock = 11,
        kLabel = 12,
        kResModDepth = 13,
    };

    // index: the filter lane, 0 to 3.
    Quintar_Filter(AM_AudioOwner* owner, const char* name, AM_AudioObject* oscillatorVoice,
                   int32_t index);

    // Null outside the table.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    void* getParameterPointer(int32_t localIndex) override;
};

extern template class Quintar_Filter<Quintar_OscParams>;
