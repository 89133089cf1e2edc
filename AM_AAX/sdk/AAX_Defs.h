// Constants, result codes and plain records of our own AAX layer: the values
// the effect description, the process procedures and the parameters object
// exchange with a host (the test host of this tree is the only one on Linux).
#pragma once

#include <cstddef>
#include <cstdint>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
using AAX_CFieldIndex = int32_t;
using AAX_CPropertyValue = int64_t;

// A four-character code with its first character in the most significant byte.
constexpr uint32_t AAX_fourCC(const char (&code)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

// Result codes. The first five are the ones the adapter's callers rely on;
// the size and identifier codes are this layer's answers to malformed data.
enum AAX_EResult : AAX_Result
{
    AAX_SUCCESS = 0,
    AAX_ERROR_INVALID_PARAMETER_ID = -20001,
    AAX_ERROR_NULL_OBJECT = -20004,
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    AAX_ERROR_INVALID_FIELD_INDEX = -20025,
    AAX_ERROR_INVALID_ARGUMENT = -20100,
    AAX_ERROR_INCORRECT_SIZE = -20101,
    AAX_ERROR_INVALID_CHUNK_ID = -20102,
    AAX_ERROR_UNIMPLEMENTED = -20103,
};

// Stem formats: channel count in the low 16 bits, layout index above.
enum AAX_EStemFormat : uint32_t
{
    AAX_eStemFormat_Mono = 0x00000001,
    AAX_eStemFormat_Stereo = 0x00010002,
};

// Plug-in categories (bit flags).
enum AAX_EPlugInCategory : uint32_t
{
    AAX_ePlugInCategory_None = 0x0,
    AAX_ePlugInCategory_EQ = 0x1,
    AAX_ePlugInCategory_Dynamics = 0x2,
    AAX_ePlugInCategory_Reverb = 0x8,
    AAX_ePlugInCategory_Delay = 0x10,
    AAX_ePlugInCategory_Modulation = 0x20,
    AAX_ePlugInCategory_Harmonic = 0x40,
    AAX_ePlugInCategory_SWGenerators = 0x800,
};

// Property identifiers of a property map.
enum AAX_EProperty : uint32_t
{
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_SupportsSideChainInput = 116,
    AAX_eProperty_Meter_Type = 200,
    AAX_eProperty_Meter_Orientation = 201,
};

enum AAX_EMeterType : int32_t
{
    AAX_eMeterType_Input = 0,
    AAX_eMeterType_Output = 1,
};

enum AAX_EMeterOrientation : int32_t
{
    AAX_eMeterOrientation_Default = 0,
};

enum AAX_EMIDINodeType : int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Transport = 3,
};

// Procedure identifiers of AAX_IEffectDescriptor::AddProcPtr.
enum AAX_EProcPtrID : int32_t
{
    kAAX_ProcPtrID_Create_EffectParameters = 0,
    kAAX_ProcPtrID_Create_EffectGUI = 1,
};

// Port type of a data-in port whose packets the host keeps until replaced.
constexpr int32_t AAX_eDataInPortType_Buffered = 1;

enum AAX_EParameterType : int32_t
{
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1,
};

// Notifications the host sends through NotificationReceived.
constexpr AAX_CTypeID AAX_eNotificationEvent_EnteringOfflineMode = AAX_fourCC("AXof");
constexpr AAX_CTypeID AAX_eNotificationEvent_ExitingOfflineMode = AAX_fourCC("AXox");

// The version of this layer that ACFGetSDKVersion reports.
constexpr uint64_t AAX_LayerVersion = 0x0001000000000000ull;

// One MIDI message of a node buffer; mTimestamp is the sample offset within
// the block.
struct AAX_CMidiPacket
{
    uint32_t mTimestamp;
    uint32_t mLength;
    uint8_t mData[4];
    uint8_t mIsImmediate;
    uint8_t mReserved[3];
};
static_assert(sizeof(AAX_CMidiPacket) == 16, "MIDI packets are 16 bytes");

struct AAX_CMidiStream
{
    uint32_t mBufferSize; // packets in mBuffer
    AAX_CMidiPacket* mBuffer;
};

// A plug-in chunk as the host stores it: a 56-byte header and fSize bytes
// of data. The host allocates header plus the size GetChunkSize reported.
struct AAX_SPlugInChunk
{
    int32_t fSize;
    int32_t fVersion;
    uint32_t fManID;
    uint32_t fProdID;
    uint32_t fPlugID;
    uint32_t fChunkID;
    uint8_t fName[32];
    char fData[1];
};
constexpr size_t AAX_kChunkHeaderBytes = offsetof(AAX_SPlugInChunk, fData);
static_assert(AAX_kChunkHeaderBytes == 56, "chunk data start at offset 56");
