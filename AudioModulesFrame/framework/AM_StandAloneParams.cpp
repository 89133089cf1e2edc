// The stand-alone host's parameters: descriptors, storage and the list text.
#include "AudioModulesFrame/framework/AM_StandAloneParams.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <array>
#include <cstring>

namespace
{

// Describes and stores two parameters, an interface number and a text block for the interface
// list. Descriptors come from one table shared by all instances, while values live in each
// module's parameter block. The list text handed out as parameter data is a separate constant
// string, not the text stored in the block.
constexpr uint32_t kFlags = AM_ParamFlag::kAlwaysSet | AM_ParamFlag::kHidden;

std::array<ParamInfo, AM_StandAloneParams::kParameters> buildTable()
{
    return {
        AM_paramRow("IF", "Audio Interface", AM_ParamType::kInteger, 0.0f, 100.0f, 0.0f)
            .withFlags(kFlags),
        AM_paramRow("IFList", "Interface List", AM_ParamType::kTextBlock, 0.0f,
                    static_cast<float>(AM_StandAloneParams::kInterfaceListBytes), 1.0f)
            .withFlags(kFlags),
    };
}

// The answer to every data request for the list: formatted once, then only
// read, so concurrent requests see the same finished text.
const char* interfaceListText()
{
    // Wrapping the array in a struct lets the initialiser return it by value.
    struct ListText
    {
        char text[64];
    };
    // C++ initialises a local static once, even when several threads make the first call together.
    static const ListText list = []
    {
        ListText made{};
        AM_STD::sprintv(made.text, "%s,%s", "comma separated", "list");
        return made;
    }();
    return list.text;
}

} // namespace

AM_StandAloneParams::AM_StandAloneParams(AM_AudioOwner* ownerManager)
    : AM_AudioObject(ownerManager, kName)
{
    addKind(AM_Kind::kModulator);
    parameterCount = kParameters;
    channels = 2;
    modOutputs = 0;
    secondIndexCount = 0;
}

ParamInfo* AM_StandAloneParams::getParameterInfo(int32_t localIndex)
{
    static std::array<ParamInfo, kParameters> table = buildTable();
    return AM_tableRow(table, localIndex);
}

void* AM_StandAloneParams::getParameterPointer(int32_t localIndex)
{
    Block* values = block();
    // Without a parameter block there is no storage to point at, so every index gives null.
    if (!values)
        return nullptr;
    if (localIndex == 0)
        return &values->selectedInterface;
    if (localIndex == 1)
        return values->interfaceList;
    return nullptr;
}

void* AM_StandAloneParams::getParameterData(int32_t localIndex)
{
    if (localIndex != 1)
        return nullptr;
    return const_cast<char*>(interfaceListText());
}

void AM_StandAloneParams::setup(AM_ProcessContext*)
{
    if (!state)
        return;
    auto* base = reinterpret_cast<uint8_t*>(state);
    // With 4 voices and a stride of 16, the words at offsets 0, 16, 32 and 48 are cleared. A voice
    // count of zero or less still clears one word.
    const size_t step = voiceStride > 0 ? static_cast<size_t>(voiceStride) : 0;
    for (int32_t v = 0; v < (voices > 0 ? voices : 1); ++v)
        std::memset(base + static_cast<size_t>(v) * step, 0, sizeof(uint32_t));
}
