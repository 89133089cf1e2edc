// The host side of the VST3 binary interface for the test host and the
// adapter's tests: a host application with a name and a run loop, a memory
// stream with optional attributes, parameter change queues, event lists and
// a component handler that records what it is told. Every object counts its
// references like a host object would, and is not deleted while a test
// still holds it on the stack.
#pragma once

#include "tools/vst3-testhost/Vst3HostAbi.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <poll.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vst3host
{

inline std::u16string widen(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// The reference count of a host object that lives in the test's scope.
class Counted
{
public:
    Counted() = default;
    // A copy is a new object with a reference of its own.
    Counted(const Counted&) {}
    Counted& operator=(const Counted&) { return *this; }
    uint32 add() { return ++count; }
    uint32 drop() { return --count; }
    uint32 references() const { return count; }

private:
    std::atomic<uint32> count{1};
};

#define VST3HOST_UNKNOWN(Primary)                                                                  \
    uint32 addRef() override                                                                       \
    {                                                                                              \
        return refs.add();                                                                         \
    }                                                                                              \
    uint32 release() override                                                                      \
    {                                                                                              \
        return refs.drop();                                                                        \
    }                                                                                              \
    Counted refs;

// A run loop whose timers the owner fires by hand.
class RunLoop final : public Linux::IRunLoop
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IID::FUnknown.matches(iid) || IID::IRunLoop.matches(iid))
        {
            *obj = this;
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    VST3HOST_UNKNOWN(IRunLoop)
    // One handler per descriptor, as Linux hosts keep them.
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (!handler || fd < 0)
            return kInvalidArgument;
        for (const auto& entry : handlers)
            if (entry.second == fd)
                return kInvalidArgument;
        handler->addRef();
        handlers.emplace_back(handler, fd);
        return kResultOk;
    }
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        bool found = false;
        for (auto it = handlers.begin(); it != handlers.end();)
        {
            if (it->first != handler)
            {
                ++it;
                continue;
            }
            it->first->release();
            it = handlers.erase(it);
            found = true;
        }
        return found ? kResultOk : kInvalidArgument;
    }
    tresult registerTimer(Linux::ITimerHandler* handler, uint64 milliseconds) override
    {
        if (!handler || milliseconds == 0)
            return kInvalidArgument;
        handler->addRef();
        timers.push_back(handler);
        return kResultOk;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        auto found = std::find(timers.begin(), timers.end(), handler);
        if (found == timers.end())
            return kInvalidArgument;
        timers.erase(found);
        handler->release();
        return kResultOk;
    }
    void fire()
    {
        const std::vector<Linux::ITimerHandler*> now = timers;
        for (Linux::ITimerHandler* timer : now)
            timer->onTimer();
    }
    size_t timerCount() const { return timers.size(); }
    size_t handlerCount() const { return handlers.size(); }
    // Waits at most timeoutMs for a registered descriptor to become
    // readable and calls the handlers of those that are; answers how many.
    int pollHandlers(int timeoutMs)
    {
        std::vector<pollfd> fds;
        for (const auto& entry : handlers)
            fds.push_back(pollfd{entry.second, POLLIN, 0});
        if (fds.empty() || ::poll(fds.data(), fds.size(), timeoutMs) <= 0)
            return 0;
        int called = 0;
        const auto now = handlers;
        for (size_t i = 0; i < fds.size() && i < now.size(); ++i)
            if (fds[i].revents != 0)
            {
                now[i].first->onFDIsSet(now[i].second);
                ++called;
            }
        return called;
    }

private:
    std::vector<Linux::ITimerHandler*> timers;
    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
};

// The frame a host gives an editor view, with the run loop Linux hosts
// offer there.
class PlugFrame final : public IPlugFrame
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IID::FUnknown.matches(iid) || IID::IPlugFrame.matches(iid))
        {
            *obj = static_cast<IPlugFrame*>(this);
            addRef();
            return kResultOk;
        }
        if (IID::IRunLoop.matches(iid))
            return loop.queryInterface(iid, obj);
        *obj = nullptr;
        return kNoInterface;
    }
    VST3HOST_UNKNOWN(IPlugFrame)
    tresult resizeView(IPlugView* view, ViewRect* size) override
    {
        return onResize ? onResize(view, size) : kResultOk;
    }

    RunLoop loop;
    // What the host does when the view asks for a new size.
    std::function<tresult(IPlugView*, ViewRect*)> onResize;
};

// The host context handed to initialize: its name and, optionally, a run
// loop.
class HostApplication final : public IHostApplication
{
public:
    explicit HostApplication(std::string hostName, bool withRunLoop = true)
        : name(std::move(hostName)), offersRunLoop(withRunLoop)
    {
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IID::FUnknown.matches(iid) || IID::IHostApplication.matches(iid))
        {
            *obj = static_cast<IHostApplication*>(this);
            addRef();
            return kResultOk;
        }
        if (offersRunLoop && IID::IRunLoop.matches(iid))
            return loop.queryInterface(iid, obj);
        *obj = nullptr;
        return kNoInterface;
    }
    VST3HOST_UNKNOWN(IHostApplication)
    tresult getName(String128 out) override
    {
        const std::u16string wide = nameUtf16.empty() ? widen(name) : nameUtf16;
        std::memset(out, 0, sizeof(String128));
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a counted text, no terminator wanted
        std::memcpy(out, wide.data(), std::min<size_t>(wide.size(), 127) * sizeof(char16));
        return kResultOk;
    }
    tresult createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }

    std::string name;
    // Used in place of name when set (names beyond ASCII).
    std::u16string nameUtf16;
    bool offersRunLoop;
    RunLoop loop;
};

class AttributeList final : public IAttributeList
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IID::FUnknown.matches(iid) || IID::IAttributeList.matches(iid))
        {
            *obj = this;
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    VST3HOST_UNKNOWN(IAttributeList)
    tresult setInt(AttrID, int64) override { return kNotImplemented; }
    tresult getInt(AttrID, int64&) override { return kResultFalse; }
    tresult setFloat(AttrID, double) override { return kNotImplemented; }
    tresult getFloat(AttrID, double&) override { return kResultFalse; }
    tresult setString(AttrID id, const char16* text) override
    {
        if (!id || !text)
            return kInvalidArgument;
        strings[id] = text;
        return kResultOk;
    }
    tresult getString(AttrID id, char16* out, uint32 sizeInBytes) override
    {
        auto found = id ? strings.find(id) : strings.end();
        if (found == strings.end() || !out || sizeInBytes < sizeof(char16))
            return kResultFalse;
        const size_t units = sizeInBytes / sizeof(char16);
        const size_t n = std::min(found->second.size(), units - 1);
        std::memcpy(out, found->second.data(), n * sizeof(char16));
        out[n] = 0;
        return kResultOk;
    }
    tresult setBinary(AttrID, const void*, uint32) override { return kNotImplemented; }
    tresult getBinary(AttrID, const void*&, uint32&) override { return kResultFalse; }

    std::map<std::string, std::u16string> strings;
};

// A stream over memory: reads and writes at the current position. With
// attributes it also answers IStreamAttributes. failReadsAfter makes every
// read past that many bytes fail with readFailure; writeLimit makes writes
// stop at that many bytes and report what they took, as a full device or a
// fixed buffer does.
class MemoryStream final : public IBStream, public IStreamAttributes
{
public:
    explicit MemoryStream(bool withAttributes = false) : hasAttributes(withAttributes) {}
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IID::FUnknown.matches(iid) || IID::IBStream.matches(iid))
        {
            *obj = static_cast<IBStream*>(this);
            addRef();
            return kResultOk;
        }
        if (hasAttributes && IID::IStreamAttributes.matches(iid))
        {
            *obj = static_cast<IStreamAttributes*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    VST3HOST_UNKNOWN(IBStream)
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (numBytesRead)
            *numBytesRead = 0;
        if (!buffer || numBytes < 0)
            return kInvalidArgument;
        ++reads;
        if (failReadsAfter >= 0 &&
            position + static_cast<size_t>(numBytes) > static_cast<size_t>(failReadsAfter))
            return readFailure;
        const size_t n = std::min(static_cast<size_t>(numBytes),
                                  position < bytes.size() ? bytes.size() - position : 0);
        if (n > 0)
            std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        if (numBytesRead)
            *numBytesRead = static_cast<int32>(n);
        return kResultOk;
    }
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytesWritten)
            *numBytesWritten = 0;
        if (!buffer || numBytes < 0)
            return kInvalidArgument;
        if (writeLimit >= 0)
            numBytes = static_cast<int32>(std::min<int64>(
                numBytes, std::max<int64>(writeLimit - static_cast<int64>(position), 0)));
        if (position + static_cast<size_t>(numBytes) > bytes.size())
            bytes.resize(position + static_cast<size_t>(numBytes));
        if (numBytes > 0)
            std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(numBytes));
        position += static_cast<size_t>(numBytes);
        if (numBytesWritten)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult seek(int64 pos, int32 mode, int64* result) override
    {
        int64 base = mode == kIBSeekSet   ? 0
                     : mode == kIBSeekCur ? static_cast<int64>(position)
                                          : static_cast<int64>(bytes.size());
        if (base + pos < 0)
            return kInvalidArgument;
        position = static_cast<size_t>(base + pos);
        if (result)
            *result = static_cast<int64>(position);
        return kResultOk;
    }
    tresult tell(int64* pos) override
    {
        if (!pos)
            return kInvalidArgument;
        *pos = static_cast<int64>(position);
        return kResultOk;
    }
    tresult getFileName(String128) override { return kNotImplemented; }
    IAttributeList* getAttributes() override { return &attributes; }

    std::vector<char> bytes;
    size_t position = 0;
    bool hasAttributes;
    AttributeList attributes;
    int64 failReadsAfter = -1;
    tresult readFailure = kInternalError;
    int64 writeLimit = -1;
    int32 reads = 0;
};

class ParamValueQueue final : public IParamValueQueue
{
public:
    explicit ParamValueQueue(ParamID id) : id(id) {}
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IID::FUnknown.matches(iid) || IID::IParamValueQueue.matches(iid))
        {
            *obj = this;
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    VST3HOST_UNKNOWN(IParamValueQueue)
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return static_cast<int32>(points.size()); }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override
    {
        if (index < 0 || static_cast<size_t>(index) >= points.size())
            return kInvalidArgument;
        sampleOffset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return kResultOk;
    }
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override
    {
        index = static_cast<int32>(points.size());
        points.emplace_back(sampleOffset, value);
        return kResultOk;
    }

    ParamID id;
    std::vector<std::pair<int32, ParamValue>> points;
};

// The queues the plug-in adds during a block come from a stock built with
// the object, as a real host prepares them, so that the block allocates
// nothing; clear() returns them to the stock.
class ParameterChanges final : public IParameterChanges
{
public:
    static constexpr size_t kStockQueues = 32;
    static constexpr size_t kStockPoints = 2048;

    ParameterChanges()
    {
        queues.reserve(4096);
        stock.reserve(kStockQueues);
        for (size_t i = 0; i < kStockQueues; ++i)
        {
            stock.emplace_back(0);
            stock.back().points.reserve(kStockPoints);
        }
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IID::FUnknown.matches(iid) || IID::IParameterChanges.matches(iid))
        {
            *obj = this;
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    VST3HOST_UNKNOWN(IParameterChanges)
    int32 getParameterCount() override { return static_cast<int32>(queues.size()); }
    IParamValueQueue* getParameterData(int32 index) override
    {
        if (index < 0 || static_cast<size_t>(index) >= queues.size())
            return nullptr;
        return &queues[static_cast<size_t>(index)];
    }
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i].id == id)
            {
                index = static_cast<int32>(i);
                return &queues[i];
            }
        if (queues.size() == queues.capacity())
            return nullptr;
        index = static_cast<int32>(queues.size());
        if (stock.empty())
        {
            queues.emplace_back(id);
        }
        else
        {
            queues.push_back(std::move(stock.back()));
            stock.pop_back();
            queues.back().id = id;
        }
        return &queues.back();
    }
    // A queue with one point, for the block to come.
    void set(ParamID id, ParamValue value, int32 offset = 0)
    {
        int32 index = 0;
        int32 point = 0;
        if (IParamValueQueue* queue = addParameterData(id, index))
            queue->addPoint(offset, value, point);
    }
    void clear()
    {
        for (ParamValueQueue& queue : queues)
            if (stock.size() < stock.capacity())
            {
                queue.points.clear();
                stock.push_back(std::move(queue));
            }
        queues.clear();
    }

    std::vector<ParamValueQueue> queues;

private:
    std::vector<ParamValueQueue> stock;
};

class EventList final : public IEventList
{
public:
    // Room for the events the plug-in adds during a block.
    EventList() { events.reserve(4096); }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IID::FUnknown.matches(iid) || IID::IEventList.matches(iid))
        {
            *obj = this;
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    VST3HOST_UNKNOWN(IEventList)
    int32 getEventCount() override { return static_cast<int32>(events.size()); }
    tresult getEvent(int32 index, Event& e) override
    {
        if (index < 0 || static_cast<size_t>(index) >= events.size())
            return kInvalidArgument;
        e = events[static_cast<size_t>(index)];
        return kResultOk;
    }
    tresult addEvent(Event& e) override
    {
        events.push_back(e);
        return kResultOk;
    }
    void noteOn(int16 channel, int16 pitch, float velocity, int32 offset = 0, float tuning = 0.0f)
    {
        Event e{};
        e.type = Event::kNoteOnEvent;
        e.sampleOffset = offset;
        e.noteOn.channel = channel;
        e.noteOn.pitch = pitch;
        e.noteOn.velocity = velocity;
        e.noteOn.tuning = tuning;
        e.noteOn.noteId = -1;
        events.push_back(e);
    }
    void noteOff(int16 channel, int16 pitch, int32 offset = 0)
    {
        Event e{};
        e.type = Event::kNoteOffEvent;
        e.sampleOffset = offset;
        e.noteOff.channel = channel;
        e.noteOff.pitch = pitch;
        e.noteOff.velocity = 0.5f;
        e.noteOff.noteId = -1;
        events.push_back(e);
    }

    std::vector<Event> events;
};

// Records the restart flags and edits it is told of.
class ComponentHandler final : public IComponentHandler
{
public:
    // Room for restarts sent from any thread, the audio thread included,
    // without allocating there.
    ComponentHandler()
    {
        restarts.reserve(4096);
        restartThreads.reserve(4096);
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IID::FUnknown.matches(iid) || IID::IComponentHandler.matches(iid))
        {
            *obj = this;
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    VST3HOST_UNKNOWN(IComponentHandler)
    tresult beginEdit(ParamID id) override
    {
        edits.push_back("begin " + std::to_string(id));
        if (onEdit)
            onEdit("beginEdit", id, nullptr);
        return kResultOk;
    }
    tresult performEdit(ParamID id, ParamValue value) override
    {
        edits.push_back("perform " + std::to_string(id));
        performed.emplace_back(id, value);
        if (onEdit)
            onEdit("performEdit", id, &value);
        return kResultOk;
    }
    tresult endEdit(ParamID id) override
    {
        edits.push_back("end " + std::to_string(id));
        if (onEdit)
            onEdit("endEdit", id, nullptr);
        return kResultOk;
    }
    tresult restartComponent(int32 flags) override
    {
        if (restarts.size() < restarts.capacity())
        {
            restarts.push_back(flags);
            restartThreads.push_back(std::this_thread::get_id());
        }
        // Hosts read the controller back from here, as Ardour does; a
        // plug-in that restarts again from inside is re-entering the host.
        ++depth;
        deepest = std::max(deepest, depth);
        if (rereadFrom && (flags & kValuesChanged) != 0)
            rereadEveryValue();
        if (onRestart)
            onRestart(flags);
        --depth;
        return kResultOk;
    }
    // As JUCE-based hosts do when the values changed: every parameter's
    // record and value read again, each read counted.
    void rereadEveryValue()
    {
        const int32 count = rereadFrom->getParameterCount();
        for (int32 index = 0; index < count; ++index)
        {
            ParameterInfo info{};
            if (rereadFrom->getParameterInfo(index, info) != kResultOk)
                continue;
            rereadFrom->getParamNormalized(info.id);
            ++rereads;
        }
    }

    // The restart flag that the parameter values changed.
    static constexpr int32 kValuesChanged = 1 << 2;
    // Set, the handler re-reads every parameter of that controller on a
    // restart that says the values changed.
    IEditController* rereadFrom = nullptr;
    size_t rereads = 0;

    std::vector<int32> restarts;
    // The thread of each restart, in the same order.
    std::vector<std::thread::id> restartThreads;
    // What the host does inside restartComponent, and how deep the calls
    // nested.
    std::function<void(int32)> onRestart;
    int depth = 0;
    int deepest = 0;
    std::vector<std::string> edits;
    // Told of each edit call with its name ("beginEdit", "performEdit",
    // "endEdit") and, for performEdit, the value.
    std::function<void(const char* call, ParamID id, const ParamValue* value)> onEdit;
    // The values of the performEdit calls, in order.
    std::vector<std::pair<ParamID, ParamValue>> performed;
};

#undef VST3HOST_UNKNOWN

// A process record of 32-bit samples over one input and one output bus,
// with the host's parameter change queues and its event list.
inline void connectProcessData(ProcessData& data, AudioBusBuffers& inputs, AudioBusBuffers& outputs,
                               ParameterChanges& inChanges, ParameterChanges& outChanges,
                               EventList& events)
{
    data.symbolicSampleSize = kSample32;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.inputParameterChanges = &inChanges;
    data.outputParameterChanges = &outChanges;
    data.inputEvents = &events;
}

// Queries obj for the interface; null when it does not answer. Serves the
// host's declarations and, in the adapter's tests, the plug-in's.
template <typename Interface, typename Unknown, typename Identifier>
Interface* query(Unknown* obj, const Identifier& iid)
{
    void* out = nullptr;
    if (!obj || obj->queryInterface(reinterpret_cast<const int8*>(iid.bytes), &out) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(out);
}

} // namespace vst3host
