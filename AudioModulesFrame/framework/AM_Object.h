// The spine of the engine and the editor: objects with a kind word that talk
// by numbered messages through an object host, and the named tree that owns
// most of them.
//
// Thread: a host, its registry and the trees of its objects are used by one
// thread at a time (the audio side's during set-up and parameter handling,
// the editor's on the user-interface thread). Nothing here locks.
#pragma once

#include "AudioModulesFrame/framework/AM_ObjectMessages.h"

#include <atomic>
#include <cstdint>

class AM_AudioObject;
class AM_ObjectHost;

// Kind word bits shared across the system, each defined once. Bits 0 to 15
// are the kind names by which broadcasts and InterCom messages address
// objects; the rest mark abilities that the framework tests for.
namespace AM_Kind
{
constexpr uint32_t kAudioMan = 0x1;
constexpr uint32_t kAudioObject = 0x2;
constexpr uint32_t kAudioCircuit = 0x4;
constexpr uint32_t kViewControl = 0x400;
constexpr uint32_t kMetaProcess = 0x8;
// "AudioModulator": a circuit that expands per channel runs one instance per
// channel group.
constexpr uint32_t kModulator = 0x10;
constexpr uint32_t kGatedByModUsage = 0x20; // runs only while its sources are used
// A proxy: its parameter values lie in the parent's block, so its
// in-objects attach to the parent.
constexpr uint32_t kAudioProxy = 0x100;
constexpr uint32_t kMidiChain = 0x20000;      // member of the MIDI event chain
constexpr uint32_t kGateChain = 0x40000;      // member of the gate event chain
constexpr uint32_t kCircuitBits = 0x20004;    // added by every circuit
constexpr uint32_t kGuiObject = 0x100400;     // starting value of GUI objects
constexpr uint32_t kHasSwitch = 0x1000000;    // publishes an "Active" switch
constexpr uint32_t kAlwaysActive = 0x2000000; // never skipped
constexpr uint32_t kCopiesAllModSources = 0x40000000;
} // namespace AM_Kind

// An object with a kind word and a link to the host in which it is registered.
class AM_Object
{
public:
    AM_Object() = default;
    AM_Object(const AM_Object&) = delete;
    AM_Object& operator=(const AM_Object&) = delete;
    // Leaves the host, if any.
    virtual ~AM_Object();

    // Leaves the current host (even when it is the new one, which moves the
    // object to the end of the registry) and joins the new one. A host that
    // refuses the registration leaves the object without a host.
    virtual void setHost(AM_ObjectHost* newHost);
    // Broadcasts through the host to every other object whose registered kind
    // word shares a bit with kindMask (0: all). Without a host nothing happens.
    virtual void sendMessage(uint32_t kindMask, uint32_t message, uint32_t argument, void* pointer);
    // Handles AM_Msg::kHostGone (forget the host, without calling it) and
    // AM_Msg::kAnswerBack (call the sender back with the argument as message
    // and kAnswerBack as argument); ignores the rest.
    // Derived classes pass every number they do not handle to their base.
    virtual void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                void* pointer);
    virtual const char* getName() const;

    uint32_t getKind() const { return kind; }
    void setKind(uint32_t bits)
    {
        kind = bits;
        layoutChanged();
    }
    void addKind(uint32_t bits)
    {
        kind |= bits;
        layoutChanged();
    }
    void clearKind(uint32_t bits)
    {
        kind &= ~bits;
        layoutChanged();
    }
    bool hasKind(uint32_t bits) const { return (kind & bits) != 0; }
    AM_ObjectHost* getHost() const { return host; }
    // Thread: any. Moves on with every change of an object's kind bits after
    // its construction, and of what a circuit keeps of its modules between
    // chunks besides (their voice stride and modulation outputs, the
    // circuit's run order and records, see AM_AudioObject and
    // AM_CircuitObject), so that a copy of those can be kept until it does.
    static uint32_t layoutEpoch() { return layoutChanges.load(std::memory_order_relaxed); }

protected:
    static void layoutChanged() { layoutChanges.fetch_add(1, std::memory_order_relaxed); }
    // The host clears the host pointer when it takes the object out.
    friend class AM_ObjectHost;
    uint32_t kind = 0;
    AM_ObjectHost* host = nullptr;

private:
    static inline std::atomic<uint32_t> layoutChanges{0};
};

// A node of a named tree. A node owns its first child and its next sibling,
// so it owns every sibling after it; joining a tree hands the node the host
// of the node it joins.
class AM_Tree : public AM_Object
{
public:
    AM_Tree() = default;
    // Deletes the first child (the whole subtree), then the next sibling
    // (every later sibling), then leaves the host. The node is not unlinked
    // from its parent or previous sibling: whoever deletes a node that is not
    // the first of its list, or whose parent lives on, unlinks it first.
    ~AM_Tree() override;

    // Moves this node, its subtree and every later sibling to the host; does
    // nothing when the host is already this node's.
    void setHost(AM_ObjectHost* newHost) override;
    const char* getName() const override;

    // Appends node (with any siblings chained after it) after the last
    // sibling of this list; it takes the parent and the host of that sibling.
    virtual void appendSibling(AM_Tree* node);
    // Appends node as the last child; a parent with a host hands it over.
    virtual void addChild(AM_Tree* node);
    virtual int numChildren() const;
    // First exact, case-sensitive match in pre-order over this node, its
    // subtree and each later sibling with its subtree; never earlier
    // siblings or ancestors.
    virtual AM_Tree* findByName(const char* name);
    // The same walk matching the first `length` characters (0: the whole
    // prefix).
    virtual AM_Tree* findByNamePrefix(const char* prefix, int length);

    // The first node of the top-level sibling list.
    AM_Tree* getRoot();
    // Unlinks this node and links it in front of other, in other's list and
    // with other's parent. The host is not touched.
    void insertBefore(AM_Tree* other);
    // Makes this node the first of its list, keeping the order of the others.
    void moveToFront();
    // Takes this node out of its list; its three links become null.
    void unlink();

    // The audio object this node is, or null: the tree walks of the render
    // path ask this instead of a dynamic_cast, whose type comparison falls
    // back to comparing names across the library's hidden type records.
    virtual AM_AudioObject* asAudioObject() { return nullptr; }

    AM_Tree* getPrevious() const { return previous; }
    AM_Tree* getNext() const { return next; }
    AM_Tree* getParent() const { return parent; }
    AM_Tree* getFirstChild() const { return firstChild; }

protected:
    AM_Tree* previous = nullptr;
    AM_Tree* next = nullptr;
    AM_Tree* parent = nullptr;
    AM_Tree* firstChild = nullptr;
};

// A flat registry of the objects of one message domain, with the kind word
// each had when it registered.
class AM_ObjectHost
{
public:
    // Registrations are refused once the capacity has reached this size and
    // cannot grow.
    static constexpr int32_t kMaxCapacity = 100000;

    explicit AM_ObjectHost(int32_t capacity);
    AM_ObjectHost(const AM_ObjectHost&) = delete;
    AM_ObjectHost& operator=(const AM_ObjectHost&) = delete;
    // Tells every object still registered that the host is gone (kHostGone)
    // and logs "Object still alive while shutting down: %s" for each.
    virtual ~AM_ObjectHost();

    // Registers the object with a copy of its current kind word. Grows the
    // registry (printing a line to standard output) before it would fill its
    // last entry; once it can grow no further the registration is refused
    // and false returned. Reached through AM_Object::setHost only.
    virtual bool add(AM_Object* object);
    // Takes the object out (the last entry moves into its place); found or
    // not, the object's host pointer becomes null. During a broadcast of
    // the calling thread the entry is only emptied, so that no entry moves
    // under the walk; the registry closes its gaps when that thread's
    // outermost broadcast ends (off the audio thread) or at the next add or
    // removal outside a broadcast.
    virtual void remove(AM_Object* object);
    // Calls receiveMessage of every registered object except the sender
    // whose stored kind word shares a bit with kindMask (0: all). Objects
    // that register during the walk at the end receive the message too;
    // objects that leave before their turn do not, and every other object
    // gets it once, whoever leaves meanwhile.
    virtual void broadcast(AM_Object* sender, uint32_t kindMask, uint32_t message,
                           uint32_t argument, void* pointer);

    const char* getName() const { return name; }
    void setName(const char* newName);
    int32_t getCount() const { return count; }
    int32_t getCapacity() const { return capacity; }
    // Entry i (0 <= i < getCount()), in registry order; null for an entry
    // emptied during a broadcast that is still going round.
    AM_Object* getObject(int32_t i) const { return entries[i].object; }
    uint32_t getStoredKind(int32_t i) const { return entries[i].kind; }

private:
    struct Entry
    {
        AM_Object* object;
        uint32_t kind;
    };
    bool grow();
    // Fills the entries emptied during broadcasts, each with the last entry.
    void closeGaps();

    Entry* entries = nullptr;
    int32_t count = 0;
    // The entries emptied by objects that left during a broadcast of their
    // thread.
    int32_t emptied = 0;
    int32_t capacity = 0;
    char name[32] = {};
};
