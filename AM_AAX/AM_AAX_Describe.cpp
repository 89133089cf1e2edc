// The AAX effect description: one effect per plug-in definition row, each
// with a mono and a stereo component, its meters and its creators.
#include "AM_AAX/AM_AAX_Describe.h"

#include "AM_AAX/AM_AAX_EffectGUI_Win.h"
#include "AM_AAX/AM_AAX_Parameters.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <array>
#include <cstring>
#include <utility>

namespace
{

// Turns the plug-in definition table into what an AAX host registers. GetEffectDescriptions walks
// the rows and hands each to describeAAXEffect, which runs describeAAXComponent for mono and then
// stereo before adding creators and meters. The row number ties it together: it picks the
// definition, the creator and the effect identifier, and rowOfEffectID leads from an identifier
// back to the row. Meter identifiers stand both in the descriptions and in the lists of the stem
// formats, so a change to one needs the other.
constexpr AM_AAX::MeterDescription kMeters[AM_AAX::kMeterCount] = {
    {AAX_fourCC("Min "), "Input", AAX_eMeterType_Input},
    {AAX_fourCC("MinL"), "LeftIn", AAX_eMeterType_Input},
    {AAX_fourCC("MinR"), "RightIn", AAX_eMeterType_Input},
    {AAX_fourCC("MdsO"), "Output", AAX_eMeterType_Output},
    {AAX_fourCC("MdsL"), "LeftOut", AAX_eMeterType_Output},
    {AAX_fourCC("MdsR"), "RightOut", AAX_eMeterType_Output},
};
// The order follows the taps of the context's meters field, inputs before outputs.
// describeAAXComponent passes the lengths 2 and 4 as plain numbers, so a longer list needs a new
// count there.
constexpr AAX_CTypeID kMonoMeters[] = {AAX_fourCC("Min "), AAX_fourCC("MdsO")};
constexpr AAX_CTypeID kStereoMeters[] = {AAX_fourCC("MinL"), AAX_fourCC("MinR"), AAX_fourCC("MdsL"),
                                         AAX_fourCC("MdsR")};

// The rows of the definition table, which ends at the first row without a
// name or identifier.
int32_t definitionRowCount()
{
    const AM_PluginDefinition* rows = AM_getPluginDefinitions();
    int32_t count = 0;
    // The bound is tested first, so a table filled to kMaxRows is not read past its end. With rows
    // 0 and 1 filled and row 2 unnamed the count is 2, whatever row 3 holds.
    while (count < AM_PluginDefinition::kMaxRows && rows[count].name && rows[count].pluginID != 0)
        ++count;
    return count;
}

const AM_PluginDefinition& definitionRow(int32_t row)
{
    // Unchecked: the row must lie below definitionRowCount(), as the loops of rowOfEffectID and
    // GetEffectDescriptions ensure.
    return AM_getPluginDefinitions()[row];
}

// The row's process category. The definition table has no field of its own
// for it: an instrument row (flag 0) is a software generator (category 0);
// an effect row carries its category in the kind field.
int32_t processCategoryOf(const AM_PluginDefinition& definition)
{
    return definition.isEffect == 0 ? 0 : static_cast<int32_t>(definition.kind);
}

bool hasSideChain(const AM_PluginDefinition& definition)
{
    return definition.inputBusses == 2;
}

// The creator type has no parameter for a row, so the row is a template argument and each row gets
// a function of its own. An exception from the constructor becomes a null result instead of
// reaching the host.
template <int32_t Row>
AAX_IEffectParameters* createParameters()
{
    return AM_STD::callGuarded("AAX create", static_cast<AAX_IEffectParameters*>(nullptr),
                               []() -> AAX_IEffectParameters*
                               {
                                   AM_STD::log("Create %d", Row);
                                   return new AM_AAX_Parameters(Row);
                               });
}

template <int32_t... Rows>
constexpr std::array<AAX_CreateEffectParametersProc, sizeof...(Rows)>
creatorTable(std::integer_sequence<int32_t, Rows...>)
{
    return {&createParameters<Rows>...};
}

// Entry 3 is the createParameters instance for row 3, and so on up to 15. Entries exist even for
// rows the table does not fill; the AM_AAX_Parameters constructor then takes row 0.
constexpr auto kCreators =
    creatorTable(std::make_integer_sequence<int32_t, AM_AAX::kCreatorCount>());

// Registration and lookup both format here, so their texts agree. The fixed part takes 23
// characters and the terminator one, so a name of up to 40 fits whole in the 64 bytes.
void formatEffectID(char (&identifier)[64], const AM_PluginDefinition& definition)
{
    AM_STD::sprintv(identifier, "com.vexo.%s.aax.effect.id", definition.name);
}

} // namespace

const AM_AAX::MeterDescription* AM_AAX::meterDescriptions()
{
    return kMeters;
}

uint32_t AM_AAX::categoryForProcess(int32_t processCategory)
{
    switch (processCategory)
    {
        case 0:
            return AAX_ePlugInCategory_SWGenerators;
        case 1:
            return AAX_ePlugInCategory_Delay;
        case 2:
        case 7:
            return AAX_ePlugInCategory_Modulation;
        case 3:
            return AAX_ePlugInCategory_Reverb;
        case 4:
        case 8:
            return AAX_ePlugInCategory_Harmonic;
        case 5:
            return AAX_ePlugInCategory_EQ;
        case 6:
            return AAX_ePlugInCategory_Dynamics;
        default:
            return AAX_ePlugInCategory_None;
    }
}

uint32_t AM_AAX::nativeID(uint32_t pluginCode, uint32_t stemFormat)
{
    // The stem format keeps the mono and stereo identifiers of one plug-in apart: code 1000 with
    // format value 2 gives 1016. The sum is unsigned, so a large one wraps. Codes that differ by
    // eight times the difference of two format values would meet, which a new code must avoid.
    return pluginCode + 8u * stemFormat;
}

AAX_CreateEffectParametersProc AM_AAX::creatorForRow(int32_t row)
{
    // The check has to precede the cast to size_t, which would turn -1 into a huge index.
    if (row < 0 || row >= kCreatorCount)
    {
        AM_STD::log("AAX: Invalid indexInPlugDef %d", row);
        row = 0;
    }
    return kCreators[static_cast<size_t>(row)];
}

int32_t AM_AAX::rowOfEffectID(const char* effectID)
{
    if (!effectID)
        return -1;
    const int32_t rows = definitionRowCount();
    for (int32_t row = 0; row < rows; ++row)
    {
        char identifier[64];
        formatEffectID(identifier, definitionRow(row));
        // The match is exact, case included. Of two rows with the same name the first wins, so
        // names must differ for both to be reachable.
        if (std::strcmp(identifier, effectID) == 0)
            return row;
    }
    return -1;
}

AAX_IEffectGUI* AM_AAX::createEffectGUI()
{
    // No row is needed: one editor class serves all effects and finds its own through
    // GetEffectParameters().
    return AM_STD::callGuarded("AAX create GUI", static_cast<AAX_IEffectGUI*>(nullptr),
                               []() -> AAX_IEffectGUI* { return new AM_AAX_EffectGUI_Win(); });
}

void describeAAXComponent(uint32_t stemFormat, AAX_IComponentDescriptor* component, int32_t row)
{
    using Field = AM_AAX_AlgorithmContext;
    const AM_PluginDefinition& definition = definitionRow(row);
    // Field numbers are positions in AM_AAX_AlgorithmContext: kAudioIn is 5, and inputs is the
    // sixth pointer, at byte 40. Reordering the struct or the enum alone would give the process
    // procedures wrong addresses.
    component->AddAudioIn(Field::kAudioIn);
    component->AddAudioOut(Field::kAudioOut);
    component->AddAudioBufferLength(Field::kBufferLength);
    if (hasSideChain(definition))
        component->AddSideChainIn(Field::kSideChain);
    const bool mono = stemFormat == AAX_eStemFormat_Mono;
    if (mono)
        component->AddMeters(Field::kMeters, kMonoMeters, 2);
    else
        component->AddMeters(Field::kMeters, kStereoMeters, 4);

    // The packet is the int32_t that GenerateCoefficients posts once EffectInit has tied the
    // bypass parameter to this field, so its size must match kBypassPacketBytes.
    component->AddDataInPort(Field::kBypass, AM_AAX::kBypassPacketBytes,
                             AAX_eDataInPortType_Buffered);
    char name[64];
    AM_STD::sprintv(name, "%s MIDI In", definition.name);
    component->AddMIDINode(Field::kMidiIn, AAX_eMIDINodeType_LocalInput, name,
                           AM_AAX::kMidiChannelMask);
    AM_STD::sprintv(name, "%s MIDI Out", definition.name);
    component->AddMIDINode(Field::kMidiOut, AAX_eMIDINodeType_LocalOutput, name,
                           AM_AAX::kMidiChannelMask);
    AM_STD::sprintv(name, "%s MIDI Transport", definition.name);
    component->AddMIDINode(Field::kMidiTransport, AAX_eMIDINodeType_Transport, name,
                           AM_AAX::kMidiChannelMask);

    AM_STD::log("outDesc.AddPrivateData");
    // Eight bytes hold one AM_AudioMan pointer. ResetFieldData fills the block with it, dividing
    // the size it is given by the pointer size to get the number of copies.
    component->AddPrivateData(Field::kPrivateData, AM_AAX::kPrivateDataBytes, 0);
    AM_STD::log("/ outDesc.AddPrivateData");

    AAX_IPropertyMap* properties = component->NewPropertyMap();
    if (!properties)
        return;
    properties->AddProperty(AAX_eProperty_ManufacturerID, AM_AAX::kManufacturerID);
    properties->AddProperty(AAX_eProperty_ProductID, AM_AAX::kProductID);
    properties->AddProperty(AAX_eProperty_InputStemFormat, stemFormat);
    properties->AddProperty(AAX_eProperty_OutputStemFormat, stemFormat);
    properties->AddProperty(AAX_eProperty_CanBypass, 1);
    if (hasSideChain(definition))
        properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1);

    const uint32_t native = AM_AAX::nativeID(definition.pluginID, stemFormat);
    AM_STD::log("aax NativeID %d", static_cast<int32_t>(native));
    properties->AddProperty(AAX_eProperty_PlugInID_Native, native);
    component->AddProcessProc_Native(mono ? &AM_AAX::processMono : &AM_AAX::processStereo,
                                     properties, nullptr, nullptr);
}

AAX_Result describeAAXEffect(AAX_IEffectDescriptor* effect, int32_t row)
{
    const AM_PluginDefinition& definition = definitionRow(row);
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    if (!component)
        return AAX_ERROR_NULL_OBJECT;
    effect->AddName(definition.name);
    const int32_t processCategory = processCategoryOf(definition);
    AM_STD::log("AAX processCategory %d", processCategory);
    effect->AddCategory(AM_AAX::categoryForProcess(processCategory));

    for (uint32_t stemFormat : {uint32_t(AAX_eStemFormat_Mono), uint32_t(AAX_eStemFormat_Stereo)})
    {
        // Both passes share one descriptor. Without the clearing, the stereo fields and process
        // procedure would be added on top of the mono ones.
        component->Clear();
        describeAAXComponent(stemFormat, component, row);
        effect->AddComponent(component);
    }

    AAX_CreateEffectParametersProc creator = AM_AAX::creatorForRow(row);
    effect->AddProcPtr(reinterpret_cast<void*>(creator), kAAX_ProcPtrID_Create_EffectParameters);
    // The format takes 32 bits, so just the low half of the address is logged: 0x7F1234567890
    // shows as 34567890.
    AM_STD::log("iProcPtr %X",
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(creator) & 0xFFFFFFFFu));
    AM_STD::log("Describing AM_AAX_EffectGUI_...");
    effect->AddProcPtr(reinterpret_cast<void*>(&AM_AAX::createEffectGUI),
                       kAAX_ProcPtrID_Create_EffectGUI);

    // The effect describes all six meters whatever the stem format; each component has already
    // chosen its two or four by identifier.
    for (const AM_AAX::MeterDescription& meter : kMeters)
    {
        AAX_IPropertyMap* properties = effect->NewPropertyMap();
        if (!properties)
            return AAX_ERROR_NULL_OBJECT;
        properties->AddProperty(AAX_eProperty_Meter_Type, meter.type);
        properties->AddProperty(AAX_eProperty_Meter_Orientation, AAX_eMeterOrientation_Default);
        effect->AddMeterDescription(meter.id, meter.name, properties);
    }
    return AAX_SUCCESS;
}

AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
{
    if (!collection)
        return AAX_ERROR_NULL_OBJECT;
    AM_STD::log("GetEffectDescriptions()");
    AAX_Result result = AAX_SUCCESS;
    const int32_t rows = definitionRowCount();
    for (int32_t row = 0; row < rows; ++row)
    {
        AAX_IEffectDescriptor* effect = collection->NewDescriptor();
        // A row that fails is left out and the walk goes on, so the other effects still register.
        // Each row overwrites the result: if row 0 fails and row 1, the last, succeeds, the caller
        // gets success.
        result = effect ? describeAAXEffect(effect, row) : AAX_ERROR_NULL_OBJECT;
        if (result != AAX_SUCCESS)
            continue;
        char identifier[64];
        formatEffectID(identifier, definitionRow(row));
        AM_STD::log("%d - %s", row, identifier);
        collection->AddEffect(identifier, effect);
    }
    collection->SetManufacturerName("vexo");
    collection->AddPackageName("QuintarXR");
    collection->SetPackageVersion(1);
    AM_STD::log("GetEffectDescriptions() Done!");
    return result;
}
