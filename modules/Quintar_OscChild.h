// What the oscillator voice's child modules share: a module with a short
// name, a label, a parameter table and value lists whose values live in the
// voice's parameter block, at the entry of the module's index. The children
// process nothing; the voice computes them for every voice.
//
// Thread: as every audio object; getParameterInfo fills one descriptor buffer
// per module, so it is called by one thread at a time (the parameter manager
// copies what it returns before the next call).
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "modules/Quintar_OscParams.h"

#include <array>
#include <cstddef>
#include <cstdint>

class Quintar_OscChild : public AM_AudioObject
{
public:
    static constexpr int32_t kLabelBytes = 32;

    int32_t getStateSize() override { return 0; }
    int32_t getParameterBlockSize() override { return 0; }

    AM_AudioObject* getVoice() const { return voice; }
    int32_t getIndex() const { return index; }
    const char* getLabel() const { return label; }

protected:
    // voice: the oscillator voice (not owned); index: the module's index
    // among those of its class, below indexCount; a bad index is logged and
    // leaves the module without storage. The label is labelFormat with
    // index + 1.
    Quintar_OscChild(AM_AudioOwner* owner, const char* name, AM_AudioObject* oscillatorVoice,
                     int32_t moduleIndex, int32_t parameters, const char* labelFormat,
                     int32_t indexCount);

    // Copies row localIndex of table into the descriptor buffer and returns
    // the buffer, valid until the next call; null outside the table. A
    // selector over the voice's source list gets the local index as its
    // number and the voice's source count - 1 as its maximum.
    template <size_t N>
    ParamInfo* copyRow(const std::array<ParamInfo, N>& table, int32_t localIndex,
                       bool voiceSelector)
    {
        ParamInfo* row = AM_copyTableRow(table, localIndex, descriptor);
        if (row && voiceSelector)
            fitVoiceSelector(*row, localIndex);
        return row;
    }
    // The voice's source names and their number (0 without a voice).
    int32_t voiceSourceNames(const AM_String32** names) const;
    // The voice's parameter block, or null without one or with a bad index.
    void* voiceBlock() const;
    Quintar_OscParams* oscParams() const { return static_cast<Quintar_OscParams*>(voiceBlock()); }

    AM_AudioObject* voice = nullptr;
    int32_t index = 0;
    char label[kLabelBytes] = {};
    ParamInfo descriptor;

private:
    void fitVoiceSelector(ParamInfo& row, int32_t localIndex) const;

    int32_t indexLimit = 0;
};
