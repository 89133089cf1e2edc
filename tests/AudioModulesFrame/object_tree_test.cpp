// The object host (registration, growth, removal, broadcast, shutdown), the
// base message protocol and the named tree.
#include "AudioModulesFrame/framework/AM_Object.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// One call of receiveMessage as it arrived. The pointers are kept only to be compared, never
// followed, as the sender may be destroyed by the time a test reads them.
struct Received
{
    AM_Object* sender;
    uint32_t message;
    uint32_t argument;
    void* pointer;
};

// Records every message and keeps the base behaviour.
class Listener : public AM_Object
{
public:
    // The kind is set here, before setHost(), because the host stores a copy of it when the object
    // registers.
    explicit Listener(uint32_t kindBits = 0) { setKind(kindBits); }
    // The message is recorded before the hook runs, so a hook can use received.size() == 1 to
    // recognise the first message. The base call comes last and provides the answer back and the
    // reaction to a vanished host.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        received.push_back({sender, message, argument, pointer});
        if (onReceive)
            onReceive();
        AM_Object::receiveMessage(sender, message, argument, pointer);
    }
    std::vector<Received> received;
    // Empty by default. A hook may register, remove or destroy objects while a broadcast is still
    // running.
    std::function<void()> onReceive;
};

// Takes every object out of the host from its first entry, which the
// registry finds at once; objects destroyed in bulk would each be searched.
void emptyHost(AM_ObjectHost& host)
{
    // Each removal lowers the count by one and moves the last entry into place 0, so there is an
    // object at place 0 until the host is empty.
    while (host.getCount() > 0)
        host.getObject(0)->setHost(nullptr);
}

// The caller owns the objects and the host only lists them. Callers declare the host first, so the
// objects are destroyed before it.
std::vector<std::unique_ptr<AM_Object>> registerObjects(AM_ObjectHost& host, int n)
{
    std::vector<std::unique_ptr<AM_Object>> objects;
    objects.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        objects.push_back(std::make_unique<AM_Object>());
        objects.back()->setHost(&host);
    }
    return objects;
}

// The host grows when a registration would fill its last place, not when it is already full: 255
// objects fit silently in 256, and the next one raises the capacity by 100 to 356.
TEST(ObjectHost, GrowsWhenThe256thObjectRegisters)
{
    AM_ObjectHost host(256);
    EXPECT_STREQ(host.getName(), "ObjectHost");
    LogCapture log;
    auto objects = registerObjects(host, 255);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(host.getCapacity(), 256);

    log.clear();
    objects.push_back(std::make_unique<AM_Object>());
    objects.back()->setHost(&host);
    EXPECT_EQ(log.text(),
              "Number of Objects exceeded 256. Please increase initial size in AM_Host!\n");
    EXPECT_EQ(host.getCapacity(), 356);
    EXPECT_EQ(host.getCount(), 256);
    // Growing must keep every entry and its order, as the places are compared one by one.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(host.getObject(i), objects[static_cast<size_t>(i)].get());
    emptyHost(host);
}

// The step follows the size: 10 below 100, 100 below 1000, 1000 below 10000 and 10000 from there
// on. So 90 grows to 100, but 100 grows to 200.
TEST(ObjectHost, CapacityGrowsInStepsByMagnitude)
{
    const struct
    {
        int32_t from;
        int32_t to;
    } steps[] = {{10, 20},     {90, 100},     {100, 200},     {900, 1000},
                 {1000, 2000}, {9000, 10000}, {10000, 20000}, {90000, 100000}};
    for (const auto& step : steps)
    {
        AM_ObjectHost host(step.from);
        LogCapture log;
        // Registering exactly as many objects as the capacity makes the last one trigger a single
        // growth.
        auto objects = registerObjects(host, step.from);
        const std::string printed = log.text();
        EXPECT_EQ(host.getCapacity(), step.to) << "from " << step.from;
        EXPECT_EQ(host.getCount(), step.from);
        // The full stop matters: without it "exceeded 10" would also be found in a line about 100.
        EXPECT_NE(printed.find("exceeded " + std::to_string(step.from) + "."), std::string::npos);
        emptyHost(host);
    }
}

// At the maximum the last place stays free for good: the host takes kMaxCapacity - 1 objects and
// turns the next one away.
TEST(ObjectHost, RefusesRegistrationsOnceItCannotGrow)
{
    AM_ObjectHost host(AM_ObjectHost::kMaxCapacity);
    auto objects = registerObjects(host, AM_ObjectHost::kMaxCapacity - 1);
    EXPECT_EQ(host.getCount(), AM_ObjectHost::kMaxCapacity - 1);

    AM_Object refused;
    LogCapture log;
    refused.setHost(&host);
    EXPECT_EQ(log.text(),
              "Number of Objects exceeded 100000. Please increase initial size in AM_Host!\n");
    // A refused object must not keep the host pointer, or it would take itself for registered and
    // later ask to be removed.
    EXPECT_EQ(refused.getHost(), nullptr);
    EXPECT_EQ(host.getCount(), AM_ObjectHost::kMaxCapacity - 1);
    EXPECT_EQ(host.getCapacity(), AM_ObjectHost::kMaxCapacity);
    // The last entry is still the last accepted object, so the refusal wrote nothing into the
    // registry.
    EXPECT_EQ(host.getObject(host.getCount() - 1), objects.back().get());
    emptyHost(host);
}

// Removal does not keep the order. From a, b, c the removal of a leaves c, b, as the last entry
// fills the gap.
TEST(ObjectHost, RemovalMovesTheLastEntryIntoTheFreedPlace)
{
    AM_ObjectHost host(16);
    Listener a(0x1), b(0x2), c(0x4);
    a.setHost(&host);
    b.setHost(&host);
    c.setHost(&host);
    a.setHost(nullptr);
    ASSERT_EQ(host.getCount(), 2);
    EXPECT_EQ(host.getObject(0), &c);
    // The stored kind has to move together with the object; otherwise broadcasts would filter c by
    // the kind of a.
    EXPECT_EQ(host.getStoredKind(0), 0x4u);
    EXPECT_EQ(host.getObject(1), &b);

    // Re-registering with the same host moves the object to the end.
    c.setHost(&host);
    // The list was c, b. Taking c out moves b to place 0, and registering it again appends c at
    // place 1.
    EXPECT_EQ(host.getObject(0), &b);
    EXPECT_EQ(host.getObject(1), &c);

    // Removing an object that is not registered only clears its pointer.
    AM_ObjectHost other(16);
    Listener stray;
    stray.setHost(&other);
    host.remove(&stray);
    EXPECT_EQ(stray.getHost(), nullptr);
    EXPECT_EQ(host.getCount(), 2);
    EXPECT_EQ(other.getCount(), 1);
    // The call on the wrong host cleared the pointer in stray but left the entry in other. It must
    // be taken out by hand, before stray is destroyed and other is left with its address.
    other.remove(&stray);
}

// Mask 0 reaches everyone except the sender. Any other mask reaches the objects that share a bit
// with it: 0x2 matches the kinds 0x2 and 0x6, but not 0x400.
TEST(ObjectHost, BroadcastFiltersByTheKindStoredAtRegistration)
{
    AM_ObjectHost host(16);
    Listener sender(0x1), audio(0x2), circuit(0x6), view(0x400);
    for (Listener* l : {&sender, &audio, &circuit, &view})
        l->setHost(&host);
    int payload = 0;

    sender.sendMessage(0, 77, 5, &payload);
    EXPECT_TRUE(sender.received.empty());
    for (Listener* l : {&audio, &circuit, &view})
    {
        ASSERT_EQ(l->received.size(), 1u);
        EXPECT_EQ(l->received[0].sender, &sender);
        EXPECT_EQ(l->received[0].message, 77u);
        EXPECT_EQ(l->received[0].argument, 5u);
        EXPECT_EQ(l->received[0].pointer, &payload);
    }

    sender.sendMessage(0x2, 78, 0, nullptr);
    EXPECT_EQ(audio.received.size(), 2u);
    EXPECT_EQ(circuit.received.size(), 2u);
    EXPECT_EQ(view.received.size(), 1u);

    // A kind changed after registration is not seen until it registers again.
    view.setKind(0x2);
    // The host still holds 0x400 for view, so mask 0x2 passes it by. A null sender is allowed, and
    // then nobody is left out as the sender.
    host.broadcast(nullptr, 0x2, 79, 0, nullptr);
    EXPECT_EQ(view.received.size(), 1u);
    EXPECT_EQ(sender.received.size(), 0u);
    // Setting the same host again is enough to renew the stored kind.
    view.setHost(&host);
    host.broadcast(nullptr, 0x2, 80, 0, nullptr);
    EXPECT_EQ(view.received.size(), 2u);
    EXPECT_EQ(view.received.back().sender, nullptr);

    // Without a host sending does nothing.
    Listener lonely;
    lonely.sendMessage(0, 81, 0, nullptr);
    // The newest message is still 80, so 81 went nowhere.
    EXPECT_EQ(audio.received.back().message, 80u);
}

// A new object is appended to the registry, and the running broadcast goes on to the entries added
// meanwhile instead of stopping at the count it started with.
TEST(ObjectHost, ObjectRegisteringDuringBroadcastReceivesTheSameMessage)
{
    AM_ObjectHost host(16);
    Listener first, late;
    first.setHost(&host);
    first.onReceive = [&]
    {
        if (late.getHost() == nullptr)
            late.setHost(&host);
    };
    host.broadcast(nullptr, 0, 90, 0, nullptr);
    ASSERT_EQ(late.received.size(), 1u);
    EXPECT_EQ(late.received[0].message, 90u);
}

// The danger is the move of the last entry into a freed place. When leaving goes, e would land in
// a place the broadcast has already passed, and would miss the message if the loop simply went on.
TEST(ObjectHost, ObjectsLeavingDuringBroadcastDoNotHideTheOthers)
{
    // One object leaves the host as the message reaches it (a control that
    // closes), another is destroyed by its neighbour and says goodbye with a
    // message of its own while the first message is still going round.
    AM_ObjectHost host(16);
    Listener a, leaving, c, d, e;
    // Held by a pointer so that c can destroy it during the broadcast; the pointer is null
    // afterwards, and the hook tests for that.
    auto destroyed = std::make_unique<Listener>();
    for (Listener* l : {&a, &leaving, destroyed.get(), &c, &d, &e})
        l->setHost(&host);
    leaving.onReceive = [&]
    {
        if (leaving.received.size() == 1)
            leaving.setHost(nullptr);
    };
    // The goodbye is a broadcast inside the broadcast and reaches c again while this hook is still
    // running. By then c has received two messages, so the hook does not start over.
    c.onReceive = [&]
    {
        if (destroyed && c.received.size() == 1)
        {
            destroyed->sendMessage(0, 91, 0, nullptr);
            destroyed.reset();
        }
    };
    host.broadcast(nullptr, 0, 90, 0, nullptr);
    ASSERT_EQ(leaving.received.size(), 1u);
    EXPECT_EQ(leaving.received[0].message, 90u);
    // Everyone still registered heard the goodbye once, and the first
    // message once; the destroyed object is never called again.
    for (Listener* l : {&a, &c, &d, &e})
    {
        int first = 0;
        int goodbye = 0;
        for (const Received& r : l->received)
        {
            first += r.message == 90u ? 1 : 0;
            goodbye += r.message == 91u ? 1 : 0;
        }
        EXPECT_EQ(first, 1);
        EXPECT_EQ(goodbye, 1);
    }
    EXPECT_EQ(leaving.getHost(), nullptr);
    // Six were registered; one left and one was destroyed.
    EXPECT_EQ(host.getCount(), 4);
    // The registry is whole again: a later message reaches the four.
    host.broadcast(nullptr, 0, 92, 0, nullptr);
    for (Listener* l : {&a, &c, &d, &e})
        EXPECT_EQ(l->received.back().message, 92u);
    EXPECT_EQ(leaving.received.back().message, 90u);
    emptyHost(host);
}

// The argument names the message to be sent back, and the reply carries 33, the number of the
// request, as its argument. The pointer travels there and back unchanged.
TEST(ObjectMessages, AnswerBackCallsTheSenderWithTheArgumentAsMessage)
{
    AM_ObjectHost host(16);
    Listener control, a(0x2), b(0x2), other(0x400);
    for (Listener* l : {&control, &a, &b, &other})
        l->setHost(&host);
    int token = 0;
    control.sendMessage(0x2, AM_Msg::kAnswerBack, 51, &token);
    // One reply each from a and b. The kind mask keeps the request from reaching other, so it has
    // nothing to answer.
    ASSERT_EQ(control.received.size(), 2u);
    for (const Received& r : control.received)
    {
        EXPECT_EQ(r.message, 51u);
        EXPECT_EQ(r.argument, 33u);
        EXPECT_EQ(r.pointer, &token);
    }
    EXPECT_EQ(control.received[0].sender, &a);
    EXPECT_EQ(control.received[1].sender, &b);
    EXPECT_TRUE(other.received.empty());

    // An answer back under 33 itself would bounce between the two forever.
    control.received.clear();
    // The reply would itself be a request for an answer, so the base class sends none.
    control.sendMessage(0x2, AM_Msg::kAnswerBack, AM_Msg::kAnswerBack, nullptr);
    EXPECT_TRUE(control.received.empty());
}

// The message comes from a host that is going away, so the receiver only drops its pointer and
// does not call back into that host.
TEST(ObjectMessages, HostGoneClearsTheHostWithoutTouchingTheRegistry)
{
    AM_ObjectHost host(16);
    Listener a;
    a.setHost(&host);
    a.receiveMessage(nullptr, AM_Msg::kHostGone, 0, &host);
    EXPECT_EQ(a.getHost(), nullptr);
    EXPECT_EQ(host.getCount(), 1);
    // The object no longer knows its host, so its entry has to be removed by hand before it is
    // destroyed.
    host.remove(&a);
}

// The objects are created outside the inner block, so they outlive the host. Its destructor tells
// each of them and logs a line for each.
TEST(ObjectHost, ShutdownTellsAndReportsEveryLiveObject)
{
    LogCapture log;
    auto a = std::make_unique<Listener>();
    auto b = std::make_unique<Listener>();
    {
        AM_ObjectHost host(16);
        a->setHost(&host);
        b->setHost(&host);
    }
    EXPECT_EQ(a->getHost(), nullptr);
    EXPECT_EQ(b->getHost(), nullptr);
    ASSERT_EQ(a->received.size(), 1u);
    EXPECT_EQ(a->received[0].message, AM_Msg::kHostGone);
    const std::string text = log.text();
    const std::string line = "Object still alive while shutting down: Object";
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos);
    // The second search starts behind the first match, so one line cannot be counted for both
    // objects.
    EXPECT_NE(text.find(line, first + line.size()), std::string::npos);
    // Destroyed later, they leave the dead host alone (checked by the
    // address sanitizer).
    a.reset();
    b.reset();
}

// ----------------------------------------------------------------- tree

class Node : public AM_Tree
{
public:
    // Nodes added to a parent are created with new because the tree deletes them. The log is
    // optional, and its vector must outlive the node.
    Node(std::string nodeName, std::vector<std::string>* deletedLog = nullptr)
        : name(std::move(nodeName)), deleted(deletedLog)
    {
    }
    // This body runs before the base destructor deletes the subtree, so a node is logged ahead of
    // its children.
    ~Node() override
    {
        if (deleted)
            deleted->push_back(name);
    }
    const char* getName() const override { return name.c_str(); }
    // Cuts only the link forward; the following node still points back to this one.
    void detachNext() { next = nullptr; }
    std::string name;
    std::vector<std::string>* deleted;
};

// A broken link back shows in the result: "A!B" instead of "AB". One string comparison therefore
// checks both the order and the links in both directions.
std::string siblingNames(AM_Tree* first)
{
    std::string names;
    for (AM_Tree* n = first; n; n = n->getNext())
    {
        names += n->getName();
        // Every link back must match the link forward.
        if (n->getNext() && n->getNext()->getPrevious() != n)
            names += "!";
    }
    return names;
}

TEST(Tree, AddChildAppendsAfterTheLastChild)
{
    Node parent("P");
    for (const char* n : {"A", "B", "C"})
        parent.addChild(new Node(n));
    auto* d = new Node("D");
    parent.addChild(d);
    EXPECT_EQ(parent.numChildren(), 4);
    EXPECT_EQ(d->getParent(), &parent);
    EXPECT_EQ(siblingNames(parent.getFirstChild()), "ABCD");
    EXPECT_EQ(parent.getFirstChild()->getPrevious(), nullptr);
    EXPECT_STREQ(AM_Tree().getName(), "Tree Object");
    EXPECT_STREQ(AM_Object().getName(), "Object");
}

// x and y are chained while neither has a parent or a host. Appending x behind A must then give
// them both, without breaking the chain.
TEST(Tree, AppendedChainKeepsItsLinksAndJoinsTheHost)
{
    AM_ObjectHost host(16);
    auto* root = new Node("R");
    root->setHost(&host);
    auto* x = new Node("X");
    auto* y = new Node("Y");
    x->appendSibling(y);
    root->addChild(new Node("A"));
    root->getFirstChild()->appendSibling(x);
    EXPECT_EQ(siblingNames(root->getFirstChild()), "AXY");
    EXPECT_EQ(x->getParent(), root);
    // x joined the host and handed it to the sibling chained after it.
    EXPECT_EQ(x->getHost(), &host);
    EXPECT_EQ(y->getHost(), &host);
    // R, A, X and Y are registered; deleting the root takes all of them out of the host again.
    EXPECT_EQ(host.getCount(), 4);
    delete root;
    EXPECT_EQ(host.getCount(), 0);
}

// The search begins with the node itself, goes through its subtree and then through the siblings
// after it. It never goes back to earlier siblings or up to the parent.
TEST(Tree, FindByNameSearchesTheSubtreeAndLaterSiblingsOnly)
{
    Node parent("P");
    auto* first = new Node("first");
    auto* second = new Node("second");
    auto* third = new Node("twin");
    parent.addChild(first);
    parent.addChild(second);
    parent.addChild(third);
    auto* grandchild = new Node("twin");
    second->addChild(grandchild);

    EXPECT_EQ(second->findByName("first"), nullptr);
    EXPECT_EQ(second->findByName("P"), nullptr);
    // Both the grandchild and the third node are called "twin"; the grandchild wins because a
    // subtree is searched before the next sibling.
    EXPECT_EQ(second->findByName("twin"), grandchild);
    EXPECT_EQ(second->findByName("second"), second);
    EXPECT_EQ(parent.findByName("Twin"), nullptr);
    EXPECT_EQ(third->findByName("twin"), third);
    // A length of 0 compares the whole prefix given. With 3, only the first three characters
    // count, so "secXX" still finds "second".
    EXPECT_EQ(parent.findByNamePrefix("sec", 0), second);
    EXPECT_EQ(parent.findByNamePrefix("secXX", 3), second);
    EXPECT_EQ(first->findByNamePrefix("tw", 0), grandchild);
}

// From leaf the way leads up to other, which has no parent, and from there back along the siblings
// to top.
TEST(Tree, GetRootReturnsTheFirstTopLevelSibling)
{
    Node top("top");
    auto* other = new Node("other");
    top.appendSibling(other);
    auto* child = new Node("child");
    other->addChild(child);
    auto* leaf = new Node("leaf");
    child->addChild(leaf);
    EXPECT_EQ(leaf->getRoot(), &top);
    EXPECT_EQ(other->getRoot(), &top);
    EXPECT_EQ(top.getRoot(), &top);
}

TEST(Tree, MoveToFrontKeepsTheOrderOfTheOthers)
{
    const struct
    {
        const char* list;
        char moved;
        // Includes a node already in front, where nothing may change, and one from the middle,
        // where C and D must be joined again.
        const char* expected;
    } cases[] = {{"ABC", 'C', "CAB"}, {"ABC", 'A', "ABC"}, {"ABCND", 'N', "NABCD"}};
    for (const auto& c : cases)
    {
        Node parent("P");
        AM_Tree* moved = nullptr;
        for (const char* p = c.list; *p; ++p)
        {
            auto* node = new Node(std::string(1, *p));
            parent.addChild(node);
            if (*p == c.moved)
                moved = node;
        }
        moved->moveToFront();
        EXPECT_EQ(siblingNames(parent.getFirstChild()), c.expected) << c.list;
        EXPECT_EQ(parent.getFirstChild(), moved);
        EXPECT_EQ(moved->getPrevious(), nullptr);
        for (AM_Tree* n = parent.getFirstChild(); n; n = n->getNext())
            EXPECT_EQ(n->getParent(), &parent);
    }
}

// The node takes the parent of the node it is placed before. It must leave its old list as well,
// since otherwise both parents would own and delete it.
TEST(Tree, InsertBeforeRelinksWithTheOtherNodesParent)
{
    Node left("L");
    Node right("R");
    auto* a = new Node("a");
    auto* b = new Node("b");
    auto* x = new Node("x");
    left.addChild(a);
    left.addChild(b);
    right.addChild(x);
    b->insertBefore(a);
    EXPECT_EQ(siblingNames(left.getFirstChild()), "ba");
    a->insertBefore(x);
    EXPECT_EQ(siblingNames(left.getFirstChild()), "b");
    EXPECT_EQ(siblingNames(right.getFirstChild()), "ax");
    EXPECT_EQ(a->getParent(), &right);
}

// The order is the node, then its subtree, then the siblings after it, so deleting B also deletes
// B1 and C.
TEST(Tree, DeletingANodeDeletesItsSubtreeAndEveryLaterSibling)
{
    std::vector<std::string> deleted;
    auto* parent = new Node("P", &deleted);
    auto* a = new Node("A", &deleted);
    auto* b = new Node("B", &deleted);
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(new Node("C", &deleted));
    b->addChild(new Node("B1", &deleted));

    // Whoever deletes B cuts it off its list first; C goes with it.
    a->detachNext();
    delete b;
    EXPECT_EQ(deleted, (std::vector<std::string>{"B", "B1", "C"}));

    deleted.clear();
    // The parent's list ends at A after the cut, so nothing is deleted twice.
    delete parent;
    EXPECT_EQ(deleted, (std::vector<std::string>{"P", "A"}));
}

// A node hands its host to its children and to the siblings behind it, but not to its parent:
// setting it on A registers A, A1 and B, while the root stays without one.
TEST(Tree, SetHostMovesTheSubtreeAndLaterSiblings)
{
    AM_ObjectHost first(16), second(16);
    Node root("R");
    auto* a = new Node("A");
    auto* b = new Node("B");
    root.addChild(a);
    root.addChild(b);
    a->addChild(new Node("A1"));
    a->setHost(&first);
    EXPECT_EQ(first.getCount(), 3); // A, A1 and B
    EXPECT_EQ(root.getHost(), nullptr);
    // Objects already registered elsewhere leave their old host first, so first drops to 0 while
    // second takes all four.
    root.setHost(&second);
    EXPECT_EQ(first.getCount(), 0);
    EXPECT_EQ(second.getCount(), 4);
    root.setHost(nullptr);
    EXPECT_EQ(second.getCount(), 0);
}

} // namespace
