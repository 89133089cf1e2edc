// The interfaces between a host and the plug-in in our own AAX layer: the
// host's description objects (collection, effect and component descriptors,
// property maps), its per-instance controller, its MIDI nodes and transport,
// and the plug-in's effect-parameters and effect-GUI objects. Both sides are
// built by the same compiler, so these classes are the binary interface.
#pragma once

#include "AM_AAX/sdk/AAX_Defs.h"

class AAX_IEffectParameters;
class AAX_IEffectGUI;

// Creators that the effect descriptor records (procedure identifiers 0 and 1).
using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();
// A native process procedure: the contexts of one block, from begin up to
// end (one past the last).
using AAX_CProcessProc = void (*)(void* const instancesBegin[], const void* instancesEnd);
using AAX_CInstanceInitProc = int32_t (*)(const void* instance, int32_t action);
using AAX_CBackgroundProc = int32_t (*)();

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty(uint32_t property, AAX_CPropertyValue value) = 0;
    // False when the property is not set.
    virtual bool GetProperty(uint32_t property, AAX_CPropertyValue* value) const = 0;
};

class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;
    // Forgets every declaration, so the descriptor can describe another
    // component.
    virtual AAX_Result Clear() = 0;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                                 uint32_t meterCount) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize,
                                     int32_t portType) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, int32_t nodeType, const char* nodeName,
                                   uint32_t channelMask) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize,
                                      uint32_t options) = 0;
    // A new property map owned by the descriptor, or null.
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
    // A new component descriptor owned by the effect descriptor, or null.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    // Takes a copy of what the component descriptor declares now.
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(uint32_t category) = 0;
    virtual AAX_Result AddProcPtr(void* procPtr, int32_t procID) = 0;
    // A new property map owned by the effect descriptor, or null.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddMeterDescription(AAX_CTypeID meterID, const char* meterName,
                                           AAX_IPropertyMap* properties) = 0;
};

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;
    // A new effect descriptor owned by the collection, or null.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* effect) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
};

// The host's transport as the MIDI transport node gives it. Every call
// returns AAX_SUCCESS or an error; an error leaves the output unchanged.
class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result GetCurrentTempo(double* bpm) const = 0;
    virtual AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
    virtual AAX_Result GetCurrentTickPosition(int64_t* ticks) const = 0;
    virtual AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* loopStartTick,
                                              int64_t* loopEndTick) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* sampleLocation) const = 0;
    // beats counts from 1; displayTicks are the ticks within the beat.
    virtual AAX_Result GetBarBeatPosition(int32_t* bars, int32_t* beats, int64_t* displayTicks,
                                          int64_t sampleLocation) const = 0;
    virtual AAX_Result GetTicksPerQuarter(uint32_t* ticks) const = 0;
};

class AAX_IMIDINode
{
public:
    virtual ~AAX_IMIDINode() = default;
    // The packets of the block (input nodes); null when there are none.
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    // Thread: audio. Appends a packet to an output node.
    virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) = 0;
    // The transport (transport nodes), or null.
    virtual AAX_ITransport* GetTransport() = 0;
};

// What the host offers one plug-in instance.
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
    virtual AAX_Result GetModifiers(uint32_t* modifiers) = 0;
    virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
    virtual AAX_Result HandleParameterMouseDown(const char* parameterID, uint32_t modifiers) = 0;
};

class AAX_IController
{
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result GetSampleRate(float* sampleRate) const = 0;
    virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
    // Copies size bytes to the data-in port of field for the next blocks.
    virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) = 0;
    // Null when the host automates nothing.
    virtual AAX_IAutomationDelegate* GetAutomationDelegate() const = 0;
};

// The plug-in's per-instance object. Thread: the host's main thread, except
// UpdateParameterNormalizedValue and GenerateCoefficients (its automation
// and coefficient threads).
class AAX_IEffectParameters
{
public:
    virtual ~AAX_IEffectParameters() = default;
    virtual AAX_Result Initialize(AAX_IController* controller) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) = 0;
    virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
    virtual AAX_Result GetParameterNormalizedValue(const char* parameterID,
                                                   double* value) const = 0;
    virtual AAX_Result UpdateParameterNormalizedValue(const char* parameterID, double value,
                                                      int32_t source) = 0;
    virtual AAX_Result GenerateCoefficients() = 0;
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) = 0;
    virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const = 0;
    // size: the bytes of the chunk's data (fData), the header not counted.
    virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) = 0;
    // chunk: header plus the size of the last GetChunkSize.
    virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) = 0;
    // chunkBytes: the bytes the host holds at chunk, header included.
    virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk,
                                uint32_t chunkBytes) = 0;
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const = 0;
    virtual AAX_Result GetNumberOfChanges(int32_t* changes) const = 0;
    // dataSize: the bytes the caller holds at data; *dataSizeOut receives
    // the bytes written.
    virtual AAX_Result GetCustomData(AAX_CTypeID dataBlockID, uint32_t dataSize, void* data,
                                     uint32_t* dataSizeOut) = 0;
    virtual AAX_Result SetCustomData(AAX_CTypeID dataBlockID, uint32_t dataSize,
                                     const void* data) = 0;
    // The plug-in's own editor: a new normalised value, and the start and
    // end of a gesture, passed on to the host's automation.
    virtual AAX_Result SetParameterNormalizedValue(const char* parameterID, double value) = 0;
    virtual AAX_Result TouchParameter(const char* parameterID) = 0;
    virtual AAX_Result ReleaseParameter(const char* parameterID) = 0;
};

// The plug-in's editor object.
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
