// The AAX test host declares the interfaces of our own AAX layer on its
// own; its records, algorithm context, table slots and constants must equal
// the layer's, so that a mistake in one of the two declarations cannot pass
// unseen. A mislaid copy of the context shows that the comparison reports
// what differs.
#include "AM_AAX/AM_AAX_Describe.h"
#include "support/LayoutCompare.h"
#include "tools/aax-testhost/AaxHostInterfaces.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{

using qxr_test::LayoutRow;

// Each of the four macros takes one name and looks it up twice: at global scope, where the
// plug-in's layer declares it, and in aax_host. The plug-in's side comes first and the host's
// second. The failure texts rely on that order, so a row with its sides swapped would blame the
// wrong declaration.
#define AAX_SIZE(T) QXR_SAME_SIZE(::T, aax_host::T)
// The field must bear the same name on both sides. A field that is named differently needs a
// LayoutRow written out by hand, as the context's audioMan has below.
#define AAX_OFFSET(T, field) QXR_SAME_OFFSET(::T, aax_host::T, field)
// A virtual call goes through the method's place in the table and not its name. If one declaration
// had two methods in another order, the code would still compile and link, but a call would land
// in the wrong method.
#define AAX_SLOT(T, method) QXR_SAME_SLOT(::T, aax_host::T, method)
// This works for constants and enumerators, which can be qualified by a scope. A preprocessor
// macro could not be compared this way.
#define AAX_VALUE(name) QXR_SAME_VALUE(::name, aax_host::name)

// Size and offset rows complement each other. Two swapped fields of equal size leave the size
// alike and show only in the offsets, while a field added at the end moves no offset and shows
// only in the size. A new field therefore needs its own offset row here.
std::vector<LayoutRow> recordRows()
{
    using Context = AM_AAX_AlgorithmContext;
    using HostContext = aax_host::AlgorithmContext;
    // The context has a different type name on each side, so its rows go through the two aliases
    // and the QXR macros directly. Its ten fields are pointers of 8 bytes: the private data lies
    // at offset 32 and so has field index 4, and the side chain index at 72 has field index 9.
    // Moving a field means changing its index constant in both declarations too.
    return {
        AAX_SIZE(AAX_CMidiPacket),
        AAX_OFFSET(AAX_CMidiPacket, mTimestamp),
        AAX_OFFSET(AAX_CMidiPacket, mLength),
        AAX_OFFSET(AAX_CMidiPacket, mData),
        AAX_OFFSET(AAX_CMidiPacket, mIsImmediate),
        AAX_OFFSET(AAX_CMidiPacket, mReserved),
        AAX_SIZE(AAX_CMidiStream),
        AAX_OFFSET(AAX_CMidiStream, mBufferSize),
        AAX_OFFSET(AAX_CMidiStream, mBuffer),
        AAX_SIZE(AAX_Point),
        AAX_OFFSET(AAX_Point, vert),
        AAX_OFFSET(AAX_Point, horz),
        AAX_SIZE(AAX_SPlugInChunk),
        AAX_OFFSET(AAX_SPlugInChunk, fSize),
        AAX_OFFSET(AAX_SPlugInChunk, fVersion),
        AAX_OFFSET(AAX_SPlugInChunk, fManID),
        AAX_OFFSET(AAX_SPlugInChunk, fProdID),
        AAX_OFFSET(AAX_SPlugInChunk, fPlugID),
        AAX_OFFSET(AAX_SPlugInChunk, fChunkID),
        AAX_OFFSET(AAX_SPlugInChunk, fName),
        AAX_OFFSET(AAX_SPlugInChunk, fData),
        AAX_VALUE(AAX_kChunkHeaderBytes),
        QXR_SAME_SIZE(Context, HostContext),
        QXR_SAME_OFFSET(Context, HostContext, bypass),
        QXR_SAME_OFFSET(Context, HostContext, midiIn),
        QXR_SAME_OFFSET(Context, HostContext, midiOut),
        QXR_SAME_OFFSET(Context, HostContext, midiTransport),
        LayoutRow("Context::audioMan / privateData", offsetof(Context, audioMan),
                  offsetof(HostContext, privateData)),
        QXR_SAME_OFFSET(Context, HostContext, inputs),
        QXR_SAME_OFFSET(Context, HostContext, outputs),
        QXR_SAME_OFFSET(Context, HostContext, bufferLength),
        QXR_SAME_OFFSET(Context, HostContext, meters),
        QXR_SAME_OFFSET(Context, HostContext, sideChainIndex),
        // Each field index names the field at 8 x its index.
        QXR_SAME_VALUE(Context::kBypass, HostContext::kBypass),
        QXR_SAME_VALUE(Context::kMidiIn, HostContext::kMidiIn),
        QXR_SAME_VALUE(Context::kMidiOut, HostContext::kMidiOut),
        QXR_SAME_VALUE(Context::kMidiTransport, HostContext::kMidiTransport),
        QXR_SAME_VALUE(Context::kPrivateData, HostContext::kPrivateData),
        QXR_SAME_VALUE(Context::kAudioIn, HostContext::kAudioIn),
        QXR_SAME_VALUE(Context::kAudioOut, HostContext::kAudioOut),
        QXR_SAME_VALUE(Context::kBufferLength, HostContext::kBufferLength),
        QXR_SAME_VALUE(Context::kMeters, HostContext::kMeters),
        QXR_SAME_VALUE(Context::kSideChain, HostContext::kSideChain),
        QXR_SAME_VALUE(AM_AAX::kPrivateDataBytes, aax_host::kPrivateDataBytes),
    };
}

// A method inserted into one declaration pushes the later methods of that interface one slot down,
// so a single slip tends to be reported by several rows. The place to look is just before the
// earliest method that differs.
std::vector<LayoutRow> slotRows()
{
    // Initialize and Uninitialize are listed for both the parameters and the GUI interface,
    // because each interface has a table of its own and agreement in one says nothing about the
    // other.
    return {
        AAX_SLOT(AAX_IPropertyMap, AddProperty),
        AAX_SLOT(AAX_IPropertyMap, GetProperty),
        AAX_SLOT(AAX_IComponentDescriptor, Clear),
        AAX_SLOT(AAX_IComponentDescriptor, AddAudioIn),
        AAX_SLOT(AAX_IComponentDescriptor, AddAudioOut),
        AAX_SLOT(AAX_IComponentDescriptor, AddAudioBufferLength),
        AAX_SLOT(AAX_IComponentDescriptor, AddSideChainIn),
        AAX_SLOT(AAX_IComponentDescriptor, AddMeters),
        AAX_SLOT(AAX_IComponentDescriptor, AddDataInPort),
        AAX_SLOT(AAX_IComponentDescriptor, AddMIDINode),
        AAX_SLOT(AAX_IComponentDescriptor, AddPrivateData),
        AAX_SLOT(AAX_IComponentDescriptor, NewPropertyMap),
        AAX_SLOT(AAX_IComponentDescriptor, AddProcessProc_Native),
        AAX_SLOT(AAX_IEffectDescriptor, NewComponentDescriptor),
        AAX_SLOT(AAX_IEffectDescriptor, AddComponent),
        AAX_SLOT(AAX_IEffectDescriptor, AddName),
        AAX_SLOT(AAX_IEffectDescriptor, AddCategory),
        AAX_SLOT(AAX_IEffectDescriptor, AddProcPtr),
        AAX_SLOT(AAX_IEffectDescriptor, NewPropertyMap),
        AAX_SLOT(AAX_IEffectDescriptor, AddMeterDescription),
        AAX_SLOT(AAX_ICollection, NewDescriptor),
        AAX_SLOT(AAX_ICollection, AddEffect),
        AAX_SLOT(AAX_ICollection, SetManufacturerName),
        AAX_SLOT(AAX_ICollection, AddPackageName),
        AAX_SLOT(AAX_ICollection, SetPackageVersion),
        AAX_SLOT(AAX_ITransport, GetCurrentTempo),
        AAX_SLOT(AAX_ITransport, GetCurrentMeter),
        AAX_SLOT(AAX_ITransport, IsTransportPlaying),
        AAX_SLOT(AAX_ITransport, GetCurrentTickPosition),
        AAX_SLOT(AAX_ITransport, GetCurrentLoopPosition),
        AAX_SLOT(AAX_ITransport, GetCurrentNativeSampleLocation),
        AAX_SLOT(AAX_ITransport, GetBarBeatPosition),
        AAX_SLOT(AAX_ITransport, GetTicksPerQuarter),
        AAX_SLOT(AAX_IMIDINode, GetNodeBuffer),
        AAX_SLOT(AAX_IMIDINode, PostMIDIPacket),
        AAX_SLOT(AAX_IMIDINode, GetTransport),
        AAX_SLOT(AAX_IController, GetSampleRate),
        AAX_SLOT(AAX_IController, SetSignalLatency),
        AAX_SLOT(AAX_IController, PostPacket),
        AAX_SLOT(AAX_IController, GetAutomationDelegate),
        AAX_SLOT(AAX_IAutomationDelegate, PostSetValueRequest),
        AAX_SLOT(AAX_IAutomationDelegate, PostTouchRequest),
        AAX_SLOT(AAX_IAutomationDelegate, PostReleaseRequest),
        AAX_SLOT(AAX_IViewContainer, GetPtr),
        AAX_SLOT(AAX_IViewContainer, GetModifiers),
        AAX_SLOT(AAX_IViewContainer, SetViewSize),
        AAX_SLOT(AAX_IViewContainer, HandleParameterMouseDown),
        AAX_SLOT(AAX_IEffectParameters, Initialize),
        AAX_SLOT(AAX_IEffectParameters, Uninitialize),
        AAX_SLOT(AAX_IEffectParameters, NotificationReceived),
        AAX_SLOT(AAX_IEffectParameters, GetNumberOfParameters),
        AAX_SLOT(AAX_IEffectParameters, GetParameterNormalizedValue),
        AAX_SLOT(AAX_IEffectParameters, UpdateParameterNormalizedValue),
        AAX_SLOT(AAX_IEffectParameters, GenerateCoefficients),
        AAX_SLOT(AAX_IEffectParameters, ResetFieldData),
        AAX_SLOT(AAX_IEffectParameters, GetNumberOfChunks),
        AAX_SLOT(AAX_IEffectParameters, GetChunkIDFromIndex),
        AAX_SLOT(AAX_IEffectParameters, GetChunkSize),
        AAX_SLOT(AAX_IEffectParameters, GetChunk),
        AAX_SLOT(AAX_IEffectParameters, SetChunk),
        AAX_SLOT(AAX_IEffectParameters, CompareActiveChunk),
        AAX_SLOT(AAX_IEffectParameters, GetNumberOfChanges),
        AAX_SLOT(AAX_IEffectParameters, GetCustomData),
        AAX_SLOT(AAX_IEffectParameters, SetCustomData),
        AAX_SLOT(AAX_IEffectParameters, SetParameterNormalizedValue),
        AAX_SLOT(AAX_IEffectParameters, TouchParameter),
        AAX_SLOT(AAX_IEffectParameters, ReleaseParameter),
        AAX_SLOT(AAX_IEffectGUI, Initialize),
        AAX_SLOT(AAX_IEffectGUI, Uninitialize),
        AAX_SLOT(AAX_IEffectGUI, SetViewContainer),
        AAX_SLOT(AAX_IEffectGUI, GetViewSize),
        AAX_SLOT(AAX_IEffectGUI, ParameterUpdated),
        AAX_SLOT(AAX_IEffectGUI, TimerWakeup),
    };
}

// These values cross between host and plug-in as bare numbers. Two differing definitions would
// each compile without complaint, and the disagreement would appear only when one side looked up
// or compared the other's number.
std::vector<LayoutRow> valueRows()
{
    // Each side has its own AAX_fourCC function, so the last row compares results and not a
    // constant. Four different letters make the row fail if one side packs them in another order.
    return {
        AAX_VALUE(AAX_SUCCESS),
        AAX_VALUE(AAX_ERROR_NULL_OBJECT),
        AAX_VALUE(AAX_eProperty_ManufacturerID),
        AAX_VALUE(AAX_eProperty_ProductID),
        AAX_VALUE(AAX_eProperty_PlugInID_Native),
        AAX_VALUE(kAAX_ProcPtrID_Create_EffectParameters),
        AAX_VALUE(kAAX_ProcPtrID_Create_EffectGUI),
        LayoutRow("AAX_fourCC(\"vexo\")", ::AAX_fourCC("vexo"), aax_host::AAX_fourCC("vexo")),
    };
}

// The three lists hold rows, and layoutMismatches turns those that differ into readable texts.
// Comparing with IsEmpty makes a failure print those texts instead of a bare count.
TEST(AaxHostAbi, TheHostsDeclarationsLieLikeTheLayers)
{
    // EXPECT lets the run go on after a failure, so mismatches in records, slots and values are
    // reported together.
    EXPECT_THAT(qxr_test::layoutMismatches(recordRows()), testing::IsEmpty());
    EXPECT_THAT(qxr_test::layoutMismatches(slotRows()), testing::IsEmpty());
    EXPECT_THAT(qxr_test::layoutMismatches(valueRows()), testing::IsEmpty());
}

// A host copy of the context that lost its MIDI output field, as a slip in
// one declaration would leave it.
struct MislaidContext
{
    // The fields before the gap keep their places: bypass at 0 and midiIn at 8.
    const int32_t* bypass;
    void* midiIn;
    // This pointer takes offset 16, where the real context has its MIDI output. From here on each
    // field lies 8 bytes too low.
    void* midiTransport;
    void* privateData;
    const float* const* inputs;
    float* const* outputs;
    const int32_t* bufferLength;
    float* const* meters;
    // The last field starts at 64 and ends the struct at 72 bytes, against 80 for the real
    // context.
    const int32_t* sideChainIndex;
};

TEST(AaxHostAbi, AMislaidFieldIsReported)
{
    // The midiIn row is the counter-check: it lies before the gap, agrees on both sides and must
    // stay out of the result. Four rows go in and three texts come out.
    const std::vector<std::string> mismatches = qxr_test::layoutMismatches({
        QXR_SAME_SIZE(AM_AAX_AlgorithmContext, MislaidContext),
        QXR_SAME_OFFSET(AM_AAX_AlgorithmContext, MislaidContext, midiIn),
        QXR_SAME_OFFSET(AM_AAX_AlgorithmContext, MislaidContext, midiTransport),
        QXR_SAME_OFFSET(AM_AAX_AlgorithmContext, MislaidContext, outputs),
    });
    // ElementsAre fixes number, order and wording, so the texts must follow the order of the rows
    // above. The figures assume pointers of 8 bytes: ten make 80 and nine make 72.
    EXPECT_THAT(mismatches,
                testing::ElementsAre(
                    "sizeof AM_AAX_AlgorithmContext: the plug-in has 80, the host 72",
                    "AM_AAX_AlgorithmContext::midiTransport: the plug-in has 24, the host 16",
                    "AM_AAX_AlgorithmContext::outputs: the plug-in has 48, the host 40"));
}

} // namespace
