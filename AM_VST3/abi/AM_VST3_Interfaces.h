// Our own declarations of the VST3 interfaces as Linux x86-64 hosts call
// them: each is a table of functions whose first three slots are the
// reference-counting ones, methods in the hosts' slot order, the plain
// System V calling convention. A C++ class with only virtual methods and no
// virtual destructor has exactly that layout; an interface that extends
// another continues its table.
#pragma once

#include "AM_VST3/abi/AM_VST3_Types.h"

namespace Steinberg
{

// The destructor is protected and not virtual, so deleting through an interface pointer does not
// compile and callers must use release(). Making it virtual would put two destructor entries into
// the table ahead of the methods, moving queryInterface from slot 0 to slot 2, and a host would
// then call the wrong functions. The macro ends on public: so that the methods written after it
// can be called.
#define AM_VST3_INTERFACE_BASICS(Name)                                                             \
protected:                                                                                         \
    ~Name() = default;                                                                             \
                                                                                                   \
public:

// Fills slots 0 to 2 of every table below, so the first method of a direct subclass lands in slot
// 3. Methods may not be reordered, inserted or overloaded here without changing what hosts call.
class FUnknown
{
    AM_VST3_INTERFACE_BASICS(FUnknown)
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    // queryInterface hands out a counted reference on success, so whoever receives the pointer
    // owes one release().
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;
};

// Adds slots 3 and 4, which makes IComponent and IEditController both start at slot 5. An object
// that inherits both holds two FUnknown bases, so a conversion to FUnknown* has to go through one
// chosen base to be unambiguous.
class IPluginBase : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IPluginBase)
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
};

// The three factory interfaces form one chain: this one fills slots 3 to 6, getClassInfo2 is slot
// 7, and the third adds 8 and 9. One table can therefore answer for the identifiers of all three.
class IPluginFactory : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IPluginFactory)
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    // cid and iid have a string type but carry 16 raw identifier bytes. They may contain zeros and
    // have no terminator, so compare them by length as InterfaceID::matches does, never with
    // string functions.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

class IPluginFactory2 : public IPluginFactory
{
    AM_VST3_INTERFACE_BASICS(IPluginFactory2)
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2
{
    AM_VST3_INTERFACE_BASICS(IPluginFactory3)
    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;
};

class IBStream : public FUnknown
{
    // The nested enum is a set of constants and takes no slot in the table; read is still slot 3.
    AM_VST3_INTERFACE_BASICS(IBStream)
    enum IStreamSeekMode : int32
    {
        // The same numbers as SEEK_SET, SEEK_CUR and SEEK_END on Linux.
        kIBSeekSet = 0,
        kIBSeekCur = 1,
        kIBSeekEnd = 2,
    };
    // A stream may deliver fewer bytes than asked, so a reader should go by numBytesRead and not
    // by the result code alone.
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    // pos is signed because an offset from the current position or from the end can be negative.
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;
};

// The view and its frame name each other in their methods, so one of them has to be declared
// ahead.
class IPlugFrame;

class IPlugView : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IPlugView)
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    // With X11 embedding, parent carries a window id in the bits of the pointer; it is not an
    // address to read from.
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    // The answer is a result code and yes is kResultTrue, which is 0. Compare with kResultTrue:
    // used directly as a condition, a yes would read as false.
    virtual tresult canResize() = 0;
    // rect goes both ways: the host proposes a size and the view may change it to one it accepts.
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

class IPlugFrame : public FUnknown
{
    // This call runs from plug-in to host: the view asks for a new size, and the host answers by
    // calling the view's onSize.
    AM_VST3_INTERFACE_BASICS(IPlugFrame)
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

namespace Linux
{

using FileDescriptor = int;

class IEventHandler : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IEventHandler)
    virtual void onFDIsSet(FileDescriptor fd) = 0;
};

class ITimerHandler : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(ITimerHandler)
    virtual void onTimer() = 0;
};

// Lets a plug-in have its descriptors and timers served by the host's own event loop instead of
// running a loop of its own. A handler must stay alive until it has been unregistered, since the
// loop calls back into it.
class IRunLoop : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IRunLoop)
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    // Takes the handler without a descriptor, so a handler registered for two descriptors cannot
    // name just one of them here.
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, uint64 milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};

} // namespace Linux

namespace Vst
{

class IAttributeList : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IAttributeList)
    using AttrID = const char*;
    virtual tresult setInt(AttrID id, int64 value) = 0;
    // A reference parameter travels as an address, so this matches a host that sees a pointer in
    // the same place.
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const char16* string) = 0;
    // The size counts bytes, not characters: a String128 buffer is passed as 256, not 128.
    virtual tresult getString(AttrID id, char16* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
};

class IStreamAttributes : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IStreamAttributes)
    virtual tresult getFileName(String128 name) = 0;
    virtual IAttributeList* getAttributes() = 0;
};

class IHostApplication : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IHostApplication)
    virtual tresult getName(String128 name) = 0;
    // A TUID parameter is really a pointer to int8, and a String128 one a pointer to char16.
    // Inside an implementation sizeof gives 8 for either, not 16 or 256.
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;
};

class IComponent : public IPluginBase
{
    AM_VST3_INTERFACE_BASICS(IComponent)
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(int32 mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
};

class IParamValueQueue : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IParamValueQueue)
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    // sampleOffset counts from the start of the current block, and value is normalized, from 0 to
    // 1.
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};

class IParameterChanges : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IParameterChanges)
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    // id is a reference and so arrives as an address. Passing it by value, as the other interfaces
    // do with a ParamID, would put the number itself where the host expects that address.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;
};

class IEventList : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IEventList)
    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;
};

class IAudioProcessor : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IAudioProcessor)
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                       SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    // Belongs before setActive(true) on the component; setProcessing(true) follows activation.
    // Memory that depends on rate or block size can thus be prepared before process runs.
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;
};

class IProcessContextRequirements : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IProcessContextRequirements)
    // The process-context fields a processor asks the host to fill.
    enum Flags : uint32
    {
        // These bits are requests and differ from the validity bits in ProcessContext::state:
        // tempo is 1 << 6 here but kTempoValid is 1 << 10 there. The two sets must not be mixed.
        kNeedSystemTime = 1 << 0,
        kNeedContinousTimeSamples = 1 << 1,
        kNeedProjectTimeMusic = 1 << 2,
        kNeedBarPositionMusic = 1 << 3,
        kNeedCycleMusic = 1 << 4,
        kNeedSamplesToNextClock = 1 << 5,
        kNeedTempo = 1 << 6,
        kNeedTimeSignature = 1 << 7,
        kNeedChord = 1 << 8,
        kNeedFrameRate = 1 << 9,
        kNeedTransportState = 1 << 10,
    };
    virtual uint32 getProcessContextRequirements() = 0;
};

class IComponentHandler : public FUnknown
{
    // A user's gesture is bracketed: beginEdit, then performEdit for each new value, then endEdit,
    // with the same id throughout. The host uses the brackets to record automation.
    AM_VST3_INTERFACE_BASICS(IComponentHandler)
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;
};

class IEditController : public IPluginBase
{
    AM_VST3_INTERFACE_BASICS(IEditController)
    virtual tresult setComponentState(IBStream* state) = 0;
    // setState and getState have the same signatures as those of IComponent. A class that inherits
    // both interfaces overrides both pairs with one function each, and that function cannot tell
    // which interface the host called through.
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                          String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, char16* string,
                                          ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // The caller receives the view with one reference and has to release it.
    virtual IPlugView* createView(FIDString name) = 0;
};

class IMidiMapping : public FUnknown
{
    // channel and controller number are 16 bits wide. The number can exceed 127, because
    // aftertouch and pitch bend are counted as controllers 128 and 129. The id means something
    // only when the result is kResultTrue.
    AM_VST3_INTERFACE_BASICS(IMidiMapping)
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                CtrlNumber midiControllerNumber, ParamID& id) = 0;
};

class IUnitInfo : public FUnknown
{
    AM_VST3_INTERFACE_BASICS(IUnitInfo)
    virtual int32 getUnitCount() = 0;
    virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    // Programs are addressed by the list's id plus an index, whereas getProgramListInfo takes the
    // list's position. The two need not be equal.
    virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex,
                                   const char* attributeId, String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                        String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                 UnitID& unitId) = 0;
    virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};

} // namespace Vst

#undef AM_VST3_INTERFACE_BASICS

// An interface table is one pointer; nothing else sits in the object.
// NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
static_assert(sizeof(FUnknown*) == 8);

} // namespace Steinberg
