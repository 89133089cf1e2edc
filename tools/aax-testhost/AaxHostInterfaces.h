// The interfaces between a host and the library's own AAX layer as the test
// host sees them, declared here independently of the library's declarations,
// so that a mistake on one side cannot hide behind the same mistake on the
// other (the adapter's tests compare the two): result codes and constants,
// the plain records, the host's description, controller, MIDI and transport
// objects, the plug-in's parameters and editor objects, and the algorithm
// context that the process procedures receive for each instance. Both sides
// are built by the same compiler; each interface is a class with a virtual
// destructor followed by its methods in the layer's order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace aax_host
{

using AAX_Result = std::int32_t;
using AAX_CTypeID = std::uint32_t;
using AAX_CFieldIndex = std::int32_t;
using AAX_CPropertyValue = std::int64_t;

// A four-character code, first character in the most significant byte.
constexpr AAX_CTypeID AAX_fourCC(const char (&code)[5])
{
    AAX_CTypeID id = 0;
    for (int i = 0; i < 4; ++i)
        id = (id << 8) | static_cast<std::uint8_t>(code[i]);
    return id;
}

constexpr AAX_Result AAX_SUCCESS = 0;
constexpr AAX_Result AAX_ERROR_NULL_OBJECT = -20004;

// Property identifiers the host reads from the property maps.
constexpr std::uint32_t AAX_eProperty_ManufacturerID = 11;
constexpr std::uint32_t AAX_eProperty_ProductID = 12;
constexpr std::uint32_t AAX_eProperty_PlugInID_Native = 13;

// Procedure identifiers of AAX_IEffectDescriptor::AddProcPtr.
constexpr std::int32_t kAAX_ProcPtrID_Create_EffectParameters = 0;
constexpr std::int32_t kAAX_ProcPtrID_Create_EffectGUI = 1;

struct AAX_CMidiPacket
{
    std::uint32_t mTimestamp; // sample offset within the block
    std::uint32_t mLength;
    std::uint8_t mData[4];
    std::uint8_t mIsImmediate;
    std::uint8_t mReserved[3];
};

struct AAX_CMidiStream
{
    std::uint32_t mBufferSize; // packets at mBuffer
    AAX_CMidiPacket* mBuffer;
};

// A chunk as the host keeps it: the header, then fSize bytes of data.
struct AAX_SPlugInChunk
{
    std::int32_t fSize;
    std::int32_t fVersion;
    std::uint32_t fManID;
    std::uint32_t fProdID;
    std::uint32_t fPlugID;
    std::uint32_t fChunkID;
    std::uint8_t fName[32];
    char fData[1];
};
constexpr std::size_t AAX_kChunkHeaderBytes = 56;
static_assert(offsetof(AAX_SPlugInChunk, fData) == AAX_kChunkHeaderBytes);

class AAX_IEffectParameters;
class AAX_IEffectGUI;
class AAX_IMIDINode;

using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();
using AAX_CProcessProc = void (*)(void* const instancesBegin[], const void* instancesEnd);
using AAX_CInstanceInitProc = std::int32_t (*)(const void* instance, std::int32_t action);
using AAX_CBackgroundProc = std::int32_t (*)();

// What one instance's process procedure receives: the addresses the host
// gives for the fields the component declared, in field order.
struct AlgorithmContext
{
    enum Field : AAX_CFieldIndex
    {
        kBypass = 0,
        kMidiIn = 1,
        kMidiOut = 2,
        kMidiTransport = 3,
        kPrivateData = 4,
        kAudioIn = 5,
        kAudioOut = 6,
        kBufferLength = 7,
        kMeters = 8,
        kSideChain = 9,
    };

    const std::int32_t* bypass;
    AAX_IMIDINode* midiIn;
    AAX_IMIDINode* midiOut;
    AAX_IMIDINode* midiTransport;
    void* const* privateData; // the instance's audio manager, as ResetFieldData wrote it
    const float* const* inputs;
    float* const* outputs;
    const std::int32_t* bufferLength;
    float* const* meters;
    const std::int32_t* sideChainIndex;
};
// The private-data field: one 8-byte address.
constexpr std::int32_t kPrivateDataBytes = 8;

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty(std::uint32_t property, AAX_CPropertyValue value) = 0;
    virtual bool GetProperty(std::uint32_t property, AAX_CPropertyValue* value) const = 0;
};

class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;
    virtual AAX_Result Clear() = 0;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                                 std::uint32_t meterCount) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t packetSize,
                                     std::int32_t portType) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, std::int32_t nodeType,
                                   const char* nodeName, std::uint32_t channelMask) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t dataSize,
                                      std::uint32_t options) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc processProc,
                                             AAX_IPropertyMap* properties,
                                             AAX_CInstanceInitProc instanceInitProc,
                                             AAX_CBackgroundProc backgroundProc) = 0;
};

class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(std::uint32_t category) = 0;
    virtual AAX_Result AddProcPtr(void* procPtr, std::int32_t procID) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddMeterDescription(AAX_CTypeID meterID, const char* meterName,
                                           AAX_IPropertyMap* properties) = 0;
};

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* effect) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(std::uint32_t version) = 0;
};

class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result GetCurrentTempo(double* bpm) const = 0;
    virtual AAX_Result GetCurrentMeter(std::int32_t* numerator,
                                       std::int32_t* denominator) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
    virtual AAX_Result GetCurrentTickPosition(std::int64_t* ticks) const = 0;
    virtual AAX_Result GetCurrentLoopPosition(bool* looping, std::int64_t* loopStartTick,
                                              std::int64_t* loopEndTick) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(std::int64_t* sampleLocation) const = 0;
    virtual AAX_Result GetBarBeatPosition(std::int32_t* bars, std::int32_t* beats,
                                          std::int64_t* displayTicks,
                                          std::int64_t sampleLocation) const = 0;
    virtual AAX_Result GetTicksPerQuarter(std::uint32_t* ticks) const = 0;
};

class AAX_IMIDINode
{
public:
    virtual ~AAX_IMIDINode() = default;
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) = 0;
    virtual AAX_ITransport* GetTransport() = 0;
};

// A point or size of the editor's view, in pixels.
struct AAX_Point
{
    float vert;
    float horz;
};

// The host's automation side of one instance: edits made in the plug-in's
// own editor reach the host through it.
class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() = default;
    virtual AAX_Result PostSetValueRequest(const char* parameterID, double normalized) = 0;
    virtual AAX_Result PostTouchRequest(const char* parameterID) = 0;
    virtual AAX_Result PostReleaseRequest(const char* parameterID) = 0;
};

// The host's container of the plug-in's editor: the window it lends (an
// X11 window id), the modifier keys held, the editor's size and the host's
// own handling of a parameter click.
class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() = default;
    virtual void* GetPtr() = 0;
    virtual AAX_Result GetModifiers(std::uint32_t* modifiers) = 0;
    virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
    virtual AAX_Result HandleParameterMouseDown(const char* parameterID,
                                                std::uint32_t modifiers) = 0;
};

class AAX_IController
{
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result GetSampleRate(float* sampleRate) const = 0;
    virtual AAX_Result SetSignalLatency(std::int32_t samples) = 0;
    virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) = 0;
    // Null when the host automates nothing.
    virtual AAX_IAutomationDelegate* GetAutomationDelegate() const = 0;
};

class AAX_IEffectParameters
{
public:
    virtual ~AAX_IEffectParameters() = default;
    virtual AAX_Result Initialize(AAX_IController* controller) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data,
                                            std::uint32_t size) = 0;
    virtual AAX_Result GetNumberOfParameters(std::int32_t* count) const = 0;
    virtual AAX_Result GetParameterNormalizedValue(const char* parameterID,
                                                   double* value) const = 0;
    virtual AAX_Result UpdateParameterNormalizedValue(const char* parameterID, double value,
                                                      std::int32_t source) = 0;
    virtual AAX_Result GenerateCoefficients() = 0;
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size) = 0;
    virtual AAX_Result GetNumberOfChunks(std::int32_t* count) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* chunkID) const = 0;
    virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, std::uint32_t* size) = 0;
    virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) = 0;
    virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk,
                                std::uint32_t chunkBytes) = 0;
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const = 0;
    virtual AAX_Result GetNumberOfChanges(std::int32_t* changes) const = 0;
    virtual AAX_Result GetCustomData(AAX_CTypeID dataBlockID, std::uint32_t dataSize, void* data,
                                     std::uint32_t* dataSizeOut) = 0;
    virtual AAX_Result SetCustomData(AAX_CTypeID dataBlockID, std::uint32_t dataSize,
                                     const void* data) = 0;
    // The plug-in's own editor: a new normalised value, and the start and
    // end of a gesture, passed on to the host's automation.
    virtual AAX_Result SetParameterNormalizedValue(const char* parameterID, double value) = 0;
    virtual AAX_Result TouchParameter(const char* parameterID) = 0;
    virtual AAX_Result ReleaseParameter(const char* parameterID) = 0;
};

class AAX_IEffectGUI
{
public:
    virtual ~AAX_IEffectGUI() = default;
    virtual AAX_Result Initialize(AAX_IEffectParameters* parameters) = 0;
    virtual AAX_Result Uninitialize() = 0;
    // The host lends its container (null takes it back): the editor is made
    // in it, or deleted.
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
    virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
    // A parameter changed; parameterID is its identifier.
    virtual AAX_Result ParameterUpdated(const char* parameterID) = 0;
    // The host's periodic call on its main thread: the editor's timer.
    virtual AAX_Result TimerWakeup() = 0;
};

} // namespace aax_host
