// Objects, the named tree and the object host.
#include "AudioModulesFrame/framework/AM_Object.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_ConsoleLine.h"

#include <cstring>

namespace
{
// Broadcasts under way on this thread (one inside another's receiver counts
// twice). Initial-exec keeps the first access on a host's audio thread from
// allocating a TLS block for this dlopen'ed library.
[[gnu::tls_model("initial-exec")]] thread_local int32_t t_broadcastDepth = 0;
} // namespace

// ---------------------------------------------------------------- AM_Object

AM_Object::~AM_Object()
{
    // The derived parts are already destroyed here. AM_ObjectHost::remove only compares the
    // address and clears host; it calls no virtual method of this object.
    if (host)
        host->remove(this);
}

void AM_Object::setHost(AM_ObjectHost* newHost)
{
    if (host)
        host->remove(this);
    host = newHost;
    // Joining comes after the removal, because remove sets the host pointer to null.
    if (host && !host->add(this))
        host = nullptr;
}

void AM_Object::sendMessage(uint32_t kindMask, uint32_t message, uint32_t argument, void* pointer)
{
    if (host)
        host->broadcast(this, kindMask, message, argument, pointer);
}

void AM_Object::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                               void* pointer)
{
    // Only the pointer is dropped. Calling remove here would move the last entry under the walk in
    // ~AM_ObjectHost, which could then pass that object over.
    if (message == AM_Msg::kHostGone)
        host = nullptr;
    // An answer back under number 33 would make the sender answer again,
    // back and forth without end; it is ignored.
    else if (message == AM_Msg::kAnswerBack && sender && argument != AM_Msg::kAnswerBack)
        sender->receiveMessage(this, argument, AM_Msg::kAnswerBack, pointer);
}

const char* AM_Object::getName() const
{
    return "Object";
}

// ------------------------------------------------------------------ AM_Tree

AM_Tree::~AM_Tree()
{
    // Each delete runs this destructor again, so children and later siblings leave the host before
    // this node does, and the recursion goes as deep as the list is long.
    delete firstChild;
    firstChild = nullptr;
    delete next;
    next = nullptr;
}

void AM_Tree::setHost(AM_ObjectHost* newHost)
{
    // Without this return, a repeated call would take the node out and register it again at the
    // end, changing the broadcast order.
    if (newHost == host)
        return;
    AM_Object::setHost(newHost);
    if (firstChild)
        firstChild->setHost(newHost);
    if (next)
        next->setHost(newHost);
}

const char* AM_Tree::getName() const
{
    return "Tree Object";
}

void AM_Tree::appendSibling(AM_Tree* node)
{
    if (!node)
        return;
    AM_Tree* last = this;
    while (last->next)
        last = last->next;
    last->next = node;
    node->previous = last;
    node->parent = last->parent;
    // A list without a host leaves node with the host it had.
    if (last->host)
        node->setHost(last->host);
}

void AM_Tree::addChild(AM_Tree* node)
{
    if (!node)
        return;
    if (firstChild)
    {
        firstChild->appendSibling(node);
    }
    else
    {
        firstChild = node;
        node->parent = this;
    }
    // After appendSibling this is often a repeat with the same host, which AM_Tree::setHost drops
    // at once.
    if (host)
        node->setHost(host);
}

int AM_Tree::numChildren() const
{
    int n = 0;
    for (const AM_Tree* child = firstChild; child; child = child->next)
        ++n;
    return n;
}

AM_Tree* AM_Tree::findByName(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(getName(), name) == 0)
        return this;
    // One call on the first child covers the whole child list, since each call goes on to its own
    // next sibling.
    if (firstChild)
        if (AM_Tree* found = firstChild->findByName(name))
            return found;
    return next ? next->findByName(name) : nullptr;
}

AM_Tree* AM_Tree::findByNamePrefix(const char* prefix, int length)
{
    if (!prefix)
        return nullptr;
    // Settled here, so the recursion does not measure the prefix again. An empty prefix stays at
    // length 0, where strncmp finds equality, so this node itself is returned.
    if (length <= 0)
        length = static_cast<int>(std::strlen(prefix));
    // With prefix "Osc", length 2 also accepts "Osmium", while length 10 compares the terminator
    // too and accepts only "Osc".
    if (std::strncmp(getName(), prefix, static_cast<size_t>(length)) == 0)
        return this;
    if (firstChild)
        if (AM_Tree* found = firstChild->findByNamePrefix(prefix, length))
            return found;
    return next ? next->findByNamePrefix(prefix, length) : nullptr;
}

AM_Tree* AM_Tree::getRoot()
{
    AM_Tree* node = this;
    for (;;)
    {
        // The parent is tried first, which skips the earlier siblings on each lower level; only
        // the top-level list is walked back through previous.
        if (node->parent)
            node = node->parent;
        else if (node->previous)
            node = node->previous;
        else
            return node;
    }
}

void AM_Tree::unlink()
{
    if (previous)
    {
        previous->next = next;
        if (next)
            next->previous = previous;
    }
    else
    {
        if (next)
            next->previous = nullptr;
        if (parent)
            parent->firstChild = next;
    }
    previous = nullptr;
    // With next cleared, deleting the node afterwards destroys its own subtree only and not the
    // siblings that followed it.
    next = nullptr;
    parent = nullptr;
}

void AM_Tree::insertBefore(AM_Tree* other)
{
    if (!other || other == this)
        return;
    // Must come before other's links are read: if this node stands directly before other,
    // other->previous would still be this node, and it would be linked to itself.
    unlink();
    previous = other->previous;
    next = other;
    parent = other->parent;
    other->previous = this;
    if (previous)
        previous->next = this;
    else if (parent)
        parent->firstChild = this;
}

void AM_Tree::moveToFront()
{
    // Takes the nearest predecessor each time and puts it directly behind this node, which keeps
    // their order: for A B C with this node C, the list becomes A C B, then C A B. Each unlink
    // also updates previous, which moves the loop on.
    while (previous)
    {
        AM_Tree* before = previous;
        before->unlink();
        before->previous = this;
        before->next = next;
        before->parent = parent;
        if (next)
            next->previous = before;
        next = before;
    }
    if (parent)
        parent->firstChild = this;
}

// ------------------------------------------------------------ AM_ObjectHost

AM_ObjectHost::AM_ObjectHost(int32_t initialCapacity)
{
    capacity = initialCapacity > 0 ? initialCapacity : 0;
    if (capacity > 0)
    {
        entries = static_cast<Entry*>(AM_MALLOC(sizeof(Entry) * static_cast<size_t>(capacity)));
        std::memset(entries, 0, sizeof(Entry) * static_cast<size_t>(capacity));
    }
    setName("ObjectHost");
}

AM_ObjectHost::~AM_ObjectHost()
{
    for (int32_t i = 0; i < count; ++i)
    {
        AM_Object* object = entries[i].object;
        if (!object)
            continue;
        // The object must outlive this call, since its name is read for the log right after.
        object->receiveMessage(nullptr, AM_Msg::kHostGone, 0, this);
        AM_STD::log("Object still alive while shutting down: %s", object->getName());
    }
    count = 0;
    if (entries)
        AM_FREE(entries);
    entries = nullptr;
}

void AM_ObjectHost::setName(const char* newName)
{
    AM_STD::sprintv(name, "%s", newName ? newName : "");
}

bool AM_ObjectHost::grow()
{
    AM_printLine("Number of Objects exceeded %d. Please increase initial size in AM_Host!\n",
                 capacity);

    int32_t step = 0;
    if (capacity < 100)
        step = 10;
    else if (capacity < 1000)
        step = 100;
    else if (capacity < 10000)
        step = 1000;
    else if (capacity < kMaxCapacity)
        step = 10000;
    // Reached once the capacity is kMaxCapacity or more; the existing entries stay as they are.
    if (step == 0)
        return false;

    const int32_t grown = capacity + step;
    auto* bigger = static_cast<Entry*>(AM_MALLOC(sizeof(Entry) * static_cast<size_t>(grown)));
    std::memset(bigger, 0, sizeof(Entry) * static_cast<size_t>(grown));
    // A registry that began with capacity 0 has no array yet, and memcpy must not be given a null
    // pointer, even for 0 bytes.
    if (count > 0)
        std::memcpy(bigger, entries, sizeof(Entry) * static_cast<size_t>(count));
    if (entries)
        AM_FREE(entries);
    entries = bigger;
    capacity = grown;
    return true;
}

// With capacity 10, nine entries fit; the tenth registration finds count 9 and grows the registry
// to 20 first.
bool AM_ObjectHost::add(AM_Object* object)
{
    if (!object)
        return false;
    if (t_broadcastDepth == 0 && emptied > 0)
        closeGaps();
    // The last entry is never filled before the registry grows; a registry
    // that can grow no further refuses instead of writing past its end.
    if (count >= capacity - 1 && !grow())
        return false;
    entries[count].object = object;
    // Later changes to the object's kind bits do not reach this copy: an object registered with
    // 0x2 and then given 0x4 is not found by mask 0x4 until it registers again.
    entries[count].kind = object->getKind();
    ++count;
    return true;
}

void AM_ObjectHost::remove(AM_Object* object)
{
    if (!object)
        return;
    if (t_broadcastDepth == 0 && emptied > 0)
        closeGaps();
    for (int32_t i = 0; i < count; ++i)
    {
        if (entries[i].object == object)
        {
            // Moving the last entry here under a broadcast would take it out
            // of the walk when this place was passed already.
            if (t_broadcastDepth > 0)
            {
                // The depth counts broadcasts of every host on this thread, so a removal during
                // another host's broadcast also leaves a gap here.
                entries[i] = Entry{nullptr, 0};
                ++emptied;
                break;
            }
            // Removing A from A B C gives C B, so registry order is not kept. When the entry is
            // the last one, it is copied onto itself and then cleared.
            --count;
            entries[i] = entries[count];
            entries[count] = Entry{nullptr, 0};
            break;
        }
    }
    object->host = nullptr;
}

void AM_ObjectHost::closeGaps()
{
    for (int32_t i = 0; i < count;)
    {
        if (entries[i].object)
        {
            ++i;
            continue;
        }
        --count;
        // The index stays where it is, because the entry moved in may be empty too. From A, empty,
        // empty, the second place is handled twice and count ends at 1.
        entries[i] = entries[count];
        entries[count] = Entry{nullptr, 0};
    }
    emptied = 0;
}

void AM_ObjectHost::broadcast(AM_Object* sender, uint32_t kindMask, uint32_t message,
                              uint32_t argument, void* pointer)
{
    // The depth is the thread's own: broadcasts on the audio thread (a
    // module's message during the render) and on the user-interface thread
    // do not count for each other. The audio thread leaves the gaps to the
    // next add or removal, which is never its own.
    struct Walk
    {
        AM_ObjectHost& host;
        explicit Walk(AM_ObjectHost& h) : host(h) { ++t_broadcastDepth; }
        ~Walk()
        {
            // Tidies only the host of the outermost broadcast; gaps left in another host wait for
            // its own next chance.
            if (--t_broadcastDepth == 0 && !AM_STD::onAudioThread() && host.emptied > 0)
                host.closeGaps();
        }
    } walk(*this);
    // Both count and entries are read afresh on each round, because a receiver that registers an
    // object can raise the count and make grow replace the array.
    for (int32_t i = 0; i < count; ++i)
    {
        AM_Object* object = entries[i].object;
        if (!object || object == sender)
            continue;
        if (kindMask != 0 && (entries[i].kind & kindMask) == 0)
            continue;
        // The loop does not touch the object after this call, so it may leave the host during its
        // own turn.
        object->receiveMessage(sender, message, argument, pointer);
    }
}
