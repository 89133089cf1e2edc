// MIDI processors that sit in a singly linked chain: each module receives
// events, acts on those it overrides and hands the rest to the next; the
// chain ends in the shared null module, which swallows everything. Also the
// control-change record ControlEvent and its conversion from the engine's
// event.
//
// Thread: a chain is used by one thread at a time (the one that delivers its
// events); the modules allocate nothing and take no lock.
#pragma once

#include "AudioModulesFrame/framework/AM_MidiEvent.h"
#include "AudioModulesFrame/framework/AM_Serializable.h"

#include <cstdint>

// A note as the chain passes it: velocity 0 to 127 as the event carried it,
// 0 meaning note off.
struct MM_Note
{
    int32_t channel; // the event's id
    int32_t key;
    float velocity;
};

// One controller movement, also the stream record of one (tag 864, the
// controller, the value; the channel and the second value stay out).
class ControlEvent : public AM_Serializable
{
public:
    static constexpr uint32_t kStreamTag = 864;
    // The controller numbers fromMidiEvent gives beyond 0 to 127.
    static constexpr int32_t kBendController = -1;
    static constexpr int32_t kWheelController = 1;
    static constexpr int32_t kPressureBase = 1100; // + key; channel pressure 1099
    // The channel of the record made from an event of another type.
    static constexpr int32_t kBadChannel = -99;

    ControlEvent() = default;
    ControlEvent(int32_t channel, int32_t controller, float value, float secondValue)
        : channel(channel), controller(controller), value(value), secondValue(secondValue)
    {
    }
    ControlEvent(const ControlEvent&) = default;
    ControlEvent& operator=(const ControlEvent&) = default;
    ~ControlEvent() override = default;

    // Three words: the tag, the controller, the value (12 bytes).
    void write(AM_ByteStream& stream) const override;
    // Takes one word: the tag, then the controller follows; any other word is
    // the controller itself (the form without the tag). Then the value. A
    // stream that ends early answers false with the record unchanged; the
    // channel and the second value always keep what they held.
    bool read(AM_ByteStream& stream) override;

    // The record of a controller-like event: types 1 (controller), 2 (pitch
    // bend), 3 (modulation wheel) and 4 (pressure). Any other type logs
    // "ControlEvent fromMidiEvent(AM_MidiEvent e) bad type: %d" and gives
    // channel -99 with everything else 0.
    static ControlEvent fromMidiEvent(const AM_MidiEvent& event);

    int32_t channel = 0;
    int32_t controller = 0;
    float value = 0.0f;
    float secondValue = 0.0f;
};

class MM_MidiModule
{
public:
    // A new module passes on to the shared null module until setNext.
    MM_MidiModule();
    MM_MidiModule(const MM_MidiModule&) = delete;
    MM_MidiModule& operator=(const MM_MidiModule&) = delete;
    virtual ~MM_MidiModule() = default;

    // The dispatcher: a note (type 0) goes to noteEvent unless its key is
    // above 127 or no number (then it is dropped); a key below 0 is logged
    // ("key %d not in range 0-127") and passed on all the same. Types 1 to
    // 4 go to controlEvent, 8 to sustainEvent, 11 to valuePairEvent and 12
    // to valueIndexEvent, each answering true. All notes off (6) calls
    // allNotesOff and then hands the event to the next module, as every
    // other type does; those answer what the next module answers.
    virtual bool handleEvent(AM_MidiEvent event);
    // The module the others are passed to; not owned.
    virtual void setNext(MM_MidiModule* module);
    // The defaults pass the call, with the same arguments, to the next
    // module.
    virtual void noteEvent(MM_Note note);
    virtual void controlEvent(ControlEvent event);
    virtual void allNotesOff();
    virtual void sustainEvent(float value);
    virtual void valuePairEvent(float first, float second);
    virtual void valueIndexEvent(float value, int32_t index);
    // Spare operations whose arguments a chain defines for itself.
    virtual void extraEventA(int32_t value, void* data);
    virtual void extraEventB(int32_t value, void* data);

    MM_MidiModule* getNext() const { return next; }

protected:
    // For the null module, whose next is itself.
    explicit MM_MidiModule(MM_MidiModule* nextModule) : next(nextModule) {}

    MM_MidiModule* next;
};

// The end of every chain: it answers false and swallows every call.
class MM_Null final : public MM_MidiModule
{
public:
    // The one null module of the library, whose next is itself.
    static MM_Null& shared();

    bool handleEvent(AM_MidiEvent event) override;
    // Always the assertion "Can't setNext on null object!" (thrown after
    // its log line); the chain stays as it was.
    void setNext(MM_MidiModule* module) override;
    void noteEvent(MM_Note) override {}
    void controlEvent(ControlEvent) override {}
    void allNotesOff() override {}
    void sustainEvent(float) override {}
    void valuePairEvent(float, float) override {}
    void valueIndexEvent(float, int32_t) override {}
    void extraEventA(int32_t, void*) override {}
    void extraEventB(int32_t, void*) override {}

private:
    MM_Null();
};
