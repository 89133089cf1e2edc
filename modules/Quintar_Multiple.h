// The parameter module of one of the oscillator voice's multiples ("Multi1:
// Multiple1" index 0, "Multi2: Multiple2" index 1): two pairs of inputs with
// a gain each and a ring-modulation input of multiple lane `index`, kept in
// the voice's parameter block of type Params.
//
// Thread: as every child of the oscillator voice.
#pragma once

#include "modules/Quintar_OscChild.h"

template <typename Params>
class Quintar_Multiple : public Quintar_OscChild
{
public:
    static constexpr int32_t kParameterCount = 8;

    enum Parameter : int32_t
    {
        kInput1 = 0,
        kInput2 = 1,
        kInputRM = 2,
        kInput3 = 3,
        kInput4 = 4,
        kGain12 = 5,
        kGain34 = 6,
        kLabel = 7,
    };

    // index: the multiple lane, 0 to 3.
    Quintar_Multiple(AM_AudioOwner* owner, const char* name, AM_AudioObject* oscillatorVoice,
                     int32_t index);

    // Rows 0 to 4 copied into the descriptor buffer; from row 5 on the
    // static row itself. Null outside the table.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    void* getParameterPointer(int32_t localIndex) override;
};

extern template class Quintar_Multiple<Quintar_OscParams>;
