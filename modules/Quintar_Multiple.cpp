// The multiple parameter module: its table and where each value lives.
#include "modules/Quintar_Multiple.h"

#include <array>

namespace
{

using Table = std::array<ParamInfo, 8>;

// The five inputs carry no flags; the patch builder makes them automatable.
const Table& parameterTable()
{
    using namespace AM_ParamType;
    // Ids 0 to 4 are the inputs, with the ring-modulation input in the middle; isVoiceSelector
    // relies on their being the first five rows. Both gains default to 100, the top of their
    // range.
    static const Table table = {{
        AM_paramRow("In1A", "Input1", kInteger, 0, 0, 0).id(0),
        AM_paramRow("In1B", "Input2", kInteger, 0, 0, 0).id(1),
        AM_paramRow("InRM", "InputRM", kInteger, 0, 0, 0).id(2),
        AM_paramRow("In2A", "Input3", kInteger, 0, 0, 0).id(3),
        AM_paramRow("In2B", "Input4", kInteger, 0, 0, 0).id(4),
        AM_paramRow("Gain12", "Gain12", kFloat, 0, 100, 100)
            .id(5)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Gain34", "Gain34", kFloat, 0, 100, 100)
            .id(6)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Label", "Label", kTextBlock, 0, 32, 0)
            .id(7)
            .withFlags(AM_ParamFlag::kByteBlock),
    }};
    return table;
}

bool isVoiceSelector(int32_t localIndex)
{
    // A range test rather than a list, so a row inserted among the first five, or a selector added
    // after them, needs this changed. A negative index is rejected.
    return localIndex >= 0 && localIndex <= 4;
}

} // namespace

template <typename Params>
Quintar_Multiple<Params>::Quintar_Multiple(AM_AudioOwner* ownerManager, const char* name,
                                           AM_AudioObject* oscillatorVoice, int32_t moduleIndex)
    : Quintar_OscChild(ownerManager, name, oscillatorVoice, moduleIndex, kParameterCount,
                       "Multiple %d", Params::kLanes)
{
}

template <typename Params>
ParamInfo* Quintar_Multiple<Params>::getParameterInfo(int32_t localIndex)
{
    // Gains and the label are answered with the shared static row. The const_cast only fits the
    // return type: the row serves all multiples, so writing through the pointer would change it
    // for each of them.
    if (!isVoiceSelector(localIndex))
        return const_cast<ParamInfo*>(AM_tableRow(parameterTable(), localIndex));
    // The inputs go out as a copy, so changes made to that descriptor leave the table as it is.
    return copyRow(parameterTable(), localIndex, true);
}

template <typename Params>
int32_t Quintar_Multiple<Params>::getValueNames(int32_t localIndex, const AM_String32** names)
{
    return isVoiceSelector(localIndex) ? voiceSourceNames(names) : 0;
}

template <typename Params>
void* Quintar_Multiple<Params>::getParameterPointer(int32_t localIndex)
{
    if (localIndex == kLabel)
        return label;
    auto* p = static_cast<Params*>(voiceBlock());
    // Gains and inputs live in the voice's block, so without it the label alone has an address.
    if (!p)
        return nullptr;
    const int32_t i = index;
    switch (localIndex)
    {
        case kInput1:
            return &p->Input1[i];
        case kInput2:
            return &p->Input2[i];
        case kInputRM:
            return &p->InputRM[i];
        case kInput3:
            return &p->Input3[i];
        case kInput4:
            return &p->Input4[i];
        case kGain12:
            return &p->Gain12[i];
        case kGain34:
            return &p->Gain34[i];
        default:
            return nullptr;
    }
}

// The header declares this instantiation extern; it has to be emitted here, where the member
// definitions are.
template class Quintar_Multiple<Quintar_OscParams>;
