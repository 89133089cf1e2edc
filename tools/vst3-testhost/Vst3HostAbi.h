// The VST3 binary interface as the test host sees it on Linux x86-64,
// declared here from the interface's published facts and independently of
// the plug-in's own declarations, so that a layout or slot mistake on one
// side cannot hide behind the same mistake on the other (the adapter's tests
// compare the two). Identifiers are written as the 16 bytes a Linux host
// holds in memory; interfaces are classes of pure virtual methods without a
// virtual destructor, in the hosts' slot order. Only what the host uses is
// declared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vst3host
{

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using tresult = int32;
using FIDString = const char8*;
using TUID = int8[16];
using String128 = char16[128];
using ParamID = uint32;
using ParamValue = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using Sample32 = float;
using Sample64 = double;

// The result codes of Linux, where the interface is not COM-compatible.
enum : tresult
{
    // The yes and no answers need care: yes is 0 and kResultFalse is positive, so a plain truth
    // test inverts the answer and a test for below zero misses a refusal. Compare with kResultOk,
    // as query() in the host objects does.
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

// An interface identifier: the 16 bytes in the order a Linux host keeps them.
struct Iid
{
    // Unsigned here while TUID is signed, so that values such as 0xC0 can stand in braces without
    // a narrowing error; memcmp looks at the raw bytes and does not mind the difference.
    uint8 bytes[16];
    bool matches(const void* tuid) const
    {
        // A null identifier matches nothing. Otherwise 16 bytes are read from the pointer, so the
        // caller must pass a whole identifier.
        return tuid && std::memcmp(bytes, tuid, sizeof bytes) == 0;
    }
};

namespace IID
{
// A list with a byte left out still compiles: the last element becomes zero, and matches() then
// refuses the genuine identifier. Count 16 bytes when adding one.
constexpr Iid FUnknown{{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x46}};
constexpr Iid IPluginBase{{0x22, 0x88, 0x8D, 0xDB, 0x15, 0x6E, 0x45, 0xAE, 0x83, 0x58, 0xB3, 0x48,
                           0x08, 0x19, 0x06, 0x25}};
constexpr Iid IPluginFactory{{0x7A, 0x4D, 0x81, 0x1C, 0x52, 0x11, 0x4A, 0x1F, 0xAE, 0xD9, 0xD2,
                              0xEE, 0x0B, 0x43, 0xBF, 0x9F}};
constexpr Iid IPluginFactory2{{0x00, 0x07, 0xB6, 0x50, 0xF2, 0x4B, 0x4C, 0x0B, 0xA4, 0x64, 0xED,
                               0xB9, 0xF0, 0x0B, 0x2A, 0xBB}};
constexpr Iid IComponent{{0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01, 0x92, 0x8E, 0xBB, 0xEE,
                          0x25, 0x69, 0x78, 0x02}};
constexpr Iid IAudioProcessor{{0x42, 0x04, 0x3F, 0x99, 0xB7, 0xDA, 0x45, 0x3C, 0xA5, 0x69, 0xE7,
                               0x9D, 0x9A, 0xAE, 0xC3, 0x3D}};
constexpr Iid IEditController{{0xDC, 0xD7, 0xBB, 0xE3, 0x77, 0x42, 0x44, 0x8D, 0xA8, 0x74, 0xAA,
                               0xCC, 0x97, 0x9C, 0x75, 0x9E}};
constexpr Iid IAttributeList{{0x1E, 0x5F, 0x0A, 0xEB, 0xCC, 0x7F, 0x45, 0x33, 0xA2, 0x54, 0x40,
                              0x11, 0x38, 0xAD, 0x5E, 0xE4}};
constexpr Iid IBStream{{0xC3, 0xBF, 0x6E, 0xA2, 0x30, 0x99, 0x47, 0x52, 0x9B, 0x6B, 0xF9, 0x90,
                        0x1E, 0xE3, 0x3E, 0x9B}};
constexpr Iid IStreamAttributes{{0xD6, 0xCE, 0x2F, 0xFC, 0xEF, 0xAF, 0x4B, 0x8C, 0x9E, 0x74, 0xF1,
                                 0xBB, 0x12, 0xDA, 0x44, 0xB4}};
constexpr Iid IHostApplication{{0x58, 0xE5, 0x95, 0xCC, 0xDB, 0x2D, 0x49, 0x69, 0x8B, 0x6A, 0xAF,
                                0x8C, 0x36, 0xA6, 0x64, 0xE5}};
constexpr Iid IComponentHandler{{0x93, 0xA0, 0xBE, 0xA3, 0x0B, 0xD0, 0x45, 0xDB, 0x8E, 0x89, 0x0B,
                                 0x0C, 0xC1, 0xE4, 0x6A, 0xC6}};
constexpr Iid IRunLoop{{0x18, 0xC3, 0x53, 0x66, 0x97, 0x76, 0x4F, 0x1A, 0x9C, 0x5B, 0x83, 0x85,
                        0x7A, 0x87, 0x13, 0x89}};
constexpr Iid IPlugView{{0x5B, 0xC3, 0x25, 0x07, 0xD0, 0x60, 0x49, 0xEA, 0xA6, 0x15, 0x1B, 0x52,
                         0x2B, 0x75, 0x5B, 0x29}};
constexpr Iid IPlugFrame{{0x36, 0x7F, 0xAF, 0x01, 0xAF, 0xA9, 0x46, 0x93, 0x8D, 0x4D, 0xA2, 0xA0,
                          0xED, 0x08, 0x82, 0xA3}};
constexpr Iid IParameterChanges{{0xA4, 0x77, 0x96, 0x63, 0x0B, 0xB6, 0x4A, 0x56, 0xB4, 0x43, 0x84,
                                 0xA8, 0x46, 0x6F, 0xEB, 0x9D}};
constexpr Iid IParamValueQueue{{0x01, 0x26, 0x3A, 0x18, 0xED, 0x07, 0x4F, 0x6F, 0x98, 0xC9, 0xD3,
                                0x56, 0x46, 0x86, 0xF9, 0xBA}};
constexpr Iid IEventList{{0x3A, 0x2C, 0x42, 0x14, 0x34, 0x63, 0x49, 0xFE, 0xB2, 0xC4, 0xF3, 0x97,
                          0xB9, 0x69, 0x5A, 0x44}};
constexpr Iid IMidiMapping{{0xDF, 0x0F, 0xF9, 0xF7, 0x49, 0xB7, 0x46, 0x69, 0xB6, 0x3A, 0xB7, 0x32,
                            0x7A, 0xDB, 0xF5, 0xE5}};
} // namespace IID

// ------------------------------------------------------------ records

struct PFactoryInfo
{
    // The texts are fixed arrays inside the record, so their lengths are part of the layout: 64 +
    // 256 + 128 puts flags at offset 448.
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};

struct PClassInfo
{
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};

// The first four fields repeat PClassInfo, 16 + 4 + 32 + 64 = 116 bytes, so they lie at the same
// offsets in both records and classFlags follows at 116.
struct PClassInfo2
{
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};

enum : int32
{
    kSample32 = 0,
    kSample64 = 1,
};
enum : int32
{
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2,
};

// The three 32-bit fields end at 12 and the double must start on a multiple of 8, so four bytes of
// padding put sampleRate at 16 and make the record 24 bytes.
struct ProcessSetup
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    double sampleRate;
};

struct AudioBusBuffers
{
    int32 numChannels;
    // One bit for each channel, the lowest bit for channel 0: with both channels of a stereo bus
    // silent the value is 3.
    uint64 silenceFlags;
    // Both pointers share offset 16, and nothing in this record tells which one holds. The reader
    // decides by ProcessData::symbolicSampleSize; taking the wrong one would read floats as
    // doubles.
    union
    {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

// The fields are laid out flat, with the three chord fields packed into the four bytes at 88 to
// 91. The last field ends at 108, and the alignment of the doubles rounds the size up to 112.
struct ProcessContext
{
    // Bit flags that say, among other things, which of the optional fields below hold valid
    // values; a reader tests the bit before using such a field.
    uint32 state;
    double sampleRate;
    int64 projectTimeSamples;
    int64 systemTime;
    int64 continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    uint8 chordKeyNote;
    uint8 chordRootNote;
    int16 chordMask;
    int32 smpteOffsetSubframes;
    uint32 framesPerSecond;
    uint32 frameRateFlags;
    int32 samplesToNextClock;
};

// Declared ahead because ProcessData holds pointers to both, while their classes need FUnknown and
// Event, which come later.
class IParameterChanges;
class IEventList;

// Five 32-bit fields take 20 bytes, four bytes of padding align the pointers at 24, and seven
// pointers bring the record to 80.
struct ProcessData
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

struct NoteOnEvent
{
    int16 channel;
    int16 pitch;
    float tuning;
    float velocity;
    int32 length;
    int32 noteId;
};

// The order differs from NoteOnEvent: velocity lies at offset 4 here and at 8 there, and tuning
// comes last. Reading a note-off through noteOn would take its velocity for the tuning, so check
// Event::type first.
struct NoteOffEvent
{
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

struct DataEvent
{
    uint32 size;
    uint32 type;
    // Copying an Event copies this pointer and not the bytes behind it, so the sender's bytes must
    // outlive each copy that is still read.
    const uint8* bytes;
};

struct PolyPressureEvent
{
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};

struct Event
{
    enum : uint16
    {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
    };
    int32 busIndex;
    int32 sampleOffset;
    double ppqPosition;
    uint16 flags;
    uint16 type;
    // type says which member holds. The header fields end at 20, and the pointer in DataEvent
    // aligns the union to 8, so it starts at 24.
    union
    {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        // Fixes the union at 24 bytes, which with the 24 before it gives an Event of 48. The
        // longest named member, NoteOnEvent, takes 20.
        uint8 reserved[24];
    };
};

struct BusInfo
{
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    int32 busType;
    uint32 flags;
};

struct RoutingInfo
{
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

struct ParameterInfo
{
    // The flag of the parameter that selects programs.
    static constexpr int32 kIsProgramChange = 1 << 15;

    // The static constant above takes no room in the record, so id stays at offset 0. The three
    // titles of 256 bytes each then put stepCount at 772 and the default value at 776, without
    // padding.
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // The number of steps between values, not of values: 0 is a continuous parameter, and 3 gives
    // four values at 0, 1/3, 2/3 and 1.
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    int32 unitId;
    int32 flags;
};

// --------------------------------------------------------- interfaces

class FUnknown
{
public:
    // The array parameter is really a pointer, so the length of 16 is not checked. On success the
    // host objects add a reference before returning, which the caller must release; on refusal
    // they set the result to null.
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

protected:
    // A virtual destructor would take slots in the method table and shift the methods of each
    // derived interface. Being protected, this one also stops a delete through an interface
    // pointer; a holder calls release() instead.
    ~FUnknown() = default;
};

class IPluginBase : public FUnknown
{
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

protected:
    ~IPluginBase() = default;
};

class IPluginFactory : public FUnknown
{
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    // Despite the string type, both identifiers are 16 raw bytes without a terminator. They may
    // contain zeros, as FUnknown's does from its first byte, so string functions must not be used
    // on them.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory
{
public:
    // Takes the slot right after those of IPluginFactory. An older factory has nothing there, so
    // ask through queryInterface rather than casting.
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

protected:
    ~IPluginFactory2() = default;
};

class IBStream : public FUnknown
{
public:
    enum : int32
    {
        kIBSeekSet = 0,
        kIBSeekCur = 1,
        kIBSeekEnd = 2,
    };
    // The count matters as well as the result: in MemoryStream, with 10 bytes held and the
    // position at 8, a read of 4 delivers 2 and still answers kResultOk.
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    // pos is relative to the place mode names and may be negative: -3 from the end of 10 bytes
    // lands at 7. MemoryStream refuses a target below 0 and leaves the position alone.
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;

protected:
    ~IBStream() = default;
};

namespace Linux
{

using FileDescriptor = int;

class IEventHandler : public FUnknown
{
public:
    // RunLoop calls this for whatever event poll reports, so a hang-up or an error arrives here
    // too, not just readable data.
    virtual void onFDIsSet(FileDescriptor fd) = 0;

protected:
    ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown
{
public:
    // RunLoop::fire goes through a copy of its list, so a timer registered from inside this call
    // first fires in the next round.
    virtual void onTimer() = 0;

protected:
    ~ITimerHandler() = default;
};

class IRunLoop : public FUnknown
{
public:
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    // RunLoop drops each descriptor registered for the handler, whereas its unregisterTimer
    // removes one entry per call; a timer registered twice must be unregistered twice.
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, uint64 milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

protected:
    ~IRunLoop() = default;
};

} // namespace Linux

class IAttributeList : public FUnknown
{
public:
    using AttrID = const char*;
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const char16* text) = 0;
    // The size counts bytes, not characters. In AttributeList a buffer of 8 bytes takes three
    // characters and the terminator, and a longer text is cut.
    virtual tresult getString(AttrID id, char16* text, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;

protected:
    ~IAttributeList() = default;
};

class IStreamAttributes : public FUnknown
{
public:
    virtual tresult getFileName(String128 name) = 0;
    // MemoryStream hands out its own member without adding a reference, so the caller must not
    // release the list and must not use it after the stream is gone.
    virtual IAttributeList* getAttributes() = 0;

protected:
    ~IStreamAttributes() = default;
};

class IHostApplication : public FUnknown
{
public:
    // Inside an implementation the parameter is a pointer, so sizeof on it gives 8;
    // HostApplication therefore clears sizeof(String128) bytes and copies at most 127 characters
    // to keep a terminator.
    virtual tresult getName(String128 name) = 0;
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;

protected:
    ~IHostApplication() = default;
};

class IComponent : public IPluginBase
{
public:
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(int32 mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    // Writing leaves the stream's position after the last byte. Seek back to the start before
    // handing the same stream to a setState, or MemoryStream delivers 0 bytes with kResultOk.
    virtual tresult getState(IBStream* state) = 0;

protected:
    ~IComponent() = default;
};

class IParamValueQueue : public FUnknown
{
public:
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    // ParamValueQueue appends without sorting by offset, so points come back in the order they
    // were added; index receives the place of the new one.
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown
{
public:
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    // ParameterChanges returns the existing queue when the id is already present, and null once
    // its reserved room is used up, so check the result. As with getParameterData, the pointer
    // carries no reference to release.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;

protected:
    ~IParameterChanges() = default;
};

class IEventList : public FUnknown
{
public:
    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;

protected:
    ~IEventList() = default;
};

class IAudioProcessor : public FUnknown
{
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                       SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    // A supported size is answered with kResultTrue, which is 0.
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;

protected:
    ~IAudioProcessor() = default;
};

class IComponentHandler : public FUnknown
{
public:
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    // ComponentHandler may read the controller's parameters again before this returns, so the
    // caller must not hold a lock that getParameterInfo or getParamNormalized needs.
    virtual tresult restartComponent(int32 flags) = 0;

protected:
    ~IComponentHandler() = default;
};

// How the host learns which parameter a MIDI controller of a channel moves.
class IMidiMapping : public FUnknown
{
public:
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                int16 midiControllerNumber, ParamID& id) = 0;

protected:
    ~IMidiMapping() = default;
};

struct ViewRect
{
    // Edges rather than a size: left 10 and right 410 make a width of 400.
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

// The view and its frame name each other, so one of them has to be declared ahead.
class IPlugFrame;

// The editor view; on Linux its parent is an X11 window id and its platform
// type "X11EmbedWindowID".
class IPlugView : public FUnknown
{
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    // The window id travels as the pointer's own value; it is converted back to an integer and not
    // dereferenced.
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

protected:
    ~IPlugView() = default;
};

// Compare the text and not the address: host and plug-in are separate binaries with their own
// copies of the string.
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// The frame the host gives an editor view; Linux hosts offer their run loop
// through it.
class IPlugFrame : public FUnknown
{
public:
    // PlugFrame passes the request to onResize when one is set and otherwise accepts it without
    // doing anything.
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

protected:
    ~IPlugFrame() = default;
};

class IEditController : public IPluginBase
{
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    // Sits in slot 6, counted from 0, while IComponent has its setState in slot 12. A pointer to
    // one interface must not be cast to the other; ask through queryInterface.
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    // No length is passed: the callee may write up to 128 characters, so the caller must provide a
    // full String128.
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                          String128 text) = 0;
    virtual tresult getParamValueByString(ParamID id, char16* text,
                                          ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;

protected:
    ~IEditController() = default;
};

// This catches a field added, removed or resized when the total changes, but not a swap of equals:
// exchanging inputs and outputs in ProcessData still gives 80.
static_assert(sizeof(ProcessData) == 80 && sizeof(Event) == 48 && sizeof(ParameterInfo) == 792,
              "the records the host exchanges most have the Linux x86-64 sizes");

} // namespace vst3host
