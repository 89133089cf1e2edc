// The audio object base: names, set-up messages, modulation indices and
// source names, memory layout and voice copies, parameter numbering, event
// chains, shared memory, randomisation, activity and diagnostics.
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "TestPatch.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using qxr_test::floatParam;
using qxr_test::intParam;
using qxr_test::LogCapture;
using qxr_test::ModuleShape;
using qxr_test::TestModule;
using qxr_test::TestOwner;

// Gives the module index 0, has it fill a directory entry and takes the display name from there.
// The result is a std::string because the entry ends with this function.
std::string displayNameOf(TestModule& module)
{
    int32_t counter = 0;
    module.receiveMessage(nullptr, AM_Msg::kModuleIndex, 0, &counter);
    AM_ModuleInfo entry{};
    module.receiveMessage(nullptr, AM_Msg::kFillDirectory, 0, &entry);
    return entry.displayName;
}

TEST(AudioObjectNames, ShortAndDisplayNamesComeFromTheInstanceName)
{
    // The rows trace three limits: 31 characters for the instance name, 7 for the short name and
    // 23 for the display name. The short name is the text before the colon without trailing
    // blanks, and the display name is what follows the colon and its blanks. Without a colon the
    // whole name serves as both, and "AB:", with nothing after the colon, shows its full name. A
    // null name becomes "untitled".
    const struct
    {
        const char* name;
        const char* instance;
        const char* shortName;
        const char* display;
    } cases[] = {
        {"StdAlne: StandAloneParams", "StdAlne: StandAloneParams", "StdAlne", "StandAloneParams"},
        {nullptr, "untitled", "untitle", "untitled"},
        {"PCore: Core", "PCore: Core", "PCore", "Core"},
        {"watch: watch", "watch: watch", "watch", "watch"},
        {"Osc  : Padded", "Osc  : Padded", "Osc", "Padded"},
        {"LongShortName: X", "LongShortName: X", "LongSho", "X"},
        {"Lfo:Tight", "Lfo:Tight", "Lfo", "Tight"},
        {"AB:", "AB:", "AB", "AB:"},
        {"Dly: A display name that is too long", "Dly: A display name that is too", "Dly",
         "A display name that is "},
        {"Cut: an instance name that is longer than 31", "Cut: an instance name that is l", "Cut",
         "an instance name that i"},
    };
    for (const auto& c : cases)
    {
        TestModule module(nullptr, c.name);
        EXPECT_STREQ(module.getName(), c.instance);
        EXPECT_STREQ(module.getShortName(), c.shortName);
        EXPECT_EQ(displayNameOf(module), c.display) << c.instance;
    }
}

TEST(AudioObjectNames, ConflictingShortNameIsLoggedAndTheModuleStillAdded)
{
    TestModule root(nullptr, "Root: Root");
    auto* first = new TestModule(nullptr, "Osc: First");
    auto* second = new TestModule(nullptr, "Osc: Second");
    root.add(first);
    LogCapture log;
    // A clash of short names does not make add() fail: the second module joins the tree and the
    // clash is logged.
    EXPECT_TRUE(root.add(second));
    EXPECT_TRUE(log.contains(
        "AM_AudioObject::add: new item \"Osc: Second\" is conflicting with module \"Osc: First"));
    EXPECT_EQ(root.numChildren(), 2);
    // The search returns the module that was added first, so under a shared short name the second
    // one is not found this way.
    EXPECT_EQ(AM_AudioObject::findByShortName(&root, "Osc"), first);
}

TEST(AudioObjectNames, MatchesShortNameComparesAllButTheLastCharacterAtEqualLength)
{
    TestModule module(nullptr, "Osc1: Oscillator");
    // At equal length the last character is ignored, so Osc2 matches Osc1 while Oxc1, which
    // differs earlier, does not. Osc and O are shorter and match as beginnings of the name. Osc12
    // is longer and fails.
    const struct
    {
        const char* name;
        bool match;
    } cases[] = {{"Osc1", true},   {"Osc2", true},  {"Osc", true},  {"O", true},
                 {"Osc12", false}, {"Lfo1", false}, {"Oxc1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(module.matchesShortName(c.name), c.match) << c.name;
}

TEST(ModulationIndices, CountersStartAtOneAndFillTheUsageWords)
{
    // Each word holds 23 indices, and index n sets bit (n - 1) % 23 of word (n - 1) / 23. Index 23
    // is thus bit 22 of word 0, and index 24 is bit 0 of word 1. Three outputs from 22 straddle
    // the border: bits 21 and 22 of word 0, then bit 0 of word 1. A 32-bit float has 23 fraction
    // bits, and the process context keeps these words as floats.
    const struct
    {
        int32_t counter;
        int32_t outputs;
        uint32_t word0;
        uint32_t word1;
    } cases[] = {
        {1, 2, 0x3u, 0},      {23, 1, 1u << 22, 0},
        {24, 1, 0, 0x1u},     {22, 3, (1u << 21) | (1u << 22), 0x1u},
        {46, 1, 0, 1u << 22},
    };
    for (const auto& c : cases)
    {
        ModuleShape shape;
        shape.modOutputs = c.outputs;
        TestModule module(nullptr, "Lfo: Lfo", shape);
        int32_t counter = c.counter;
        module.receiveMessage(nullptr, AM_Msg::kModIndices, 0, &counter);
        EXPECT_EQ(module.getFirstModulationOutput(), c.counter);
        // The counter is passed by address and moved past the indices taken, so the next module
        // goes on from there.
        EXPECT_EQ(counter, c.counter + c.outputs);
        EXPECT_EQ(module.getModUsage(0), c.word0) << c.counter;
        EXPECT_EQ(module.getModUsage(1), c.word1) << c.counter;
    }

    // A module without modulation outputs leaves the counter as it found it.
    TestModule silent(nullptr, "Flt: Filter");
    int32_t counter = 1;
    silent.receiveMessage(nullptr, AM_Msg::kModIndices, 0, &counter);
    EXPECT_EQ(counter, 1);
}

TEST(ModulationIndices, Index47StopsTheSetUpAndChangesNothing)
{
    ModuleShape shape;
    shape.modOutputs = 2;
    TestModule module(nullptr, "Lfo: Lfo", shape);
    // Two outputs from here would need indices 46 and 47, but two words of 23 bits end at 46.
    int32_t counter = 46;
    LogCapture log;
    try
    {
        module.receiveMessage(nullptr, AM_Msg::kModIndices, 0, &counter);
        // Reached when no exception came. The assertion throws its text as a const char*, which is
        // why the handler below catches that type.
        FAIL() << "no assertion";
    }
    catch (const char* text)
    {
        EXPECT_NE(std::string(text).find("Modulators exceed 46, need to increse ModUsageBits"),
                  std::string::npos);
    }
    // The limit is checked before anything is stored: even index 46, which would still fit, leaves
    // no bit behind.
    EXPECT_EQ(counter, 46);
    EXPECT_EQ(module.getModUsage(0), 0u);
    EXPECT_EQ(module.getModUsage(1), 0u);
}

TEST(ModulationIndices, SecondIndicesAreTakenOnlyWhenAsked)
{
    TestModule asks(nullptr, "Mix: Mixer");
    // Asking for four takes the indices 1 to 4 and leaves the counter at 5.
    asks.setSecondIndexCount(4);
    TestModule quiet(nullptr, "Amp: Amp");
    int32_t counter = 1;
    asks.receiveMessage(nullptr, AM_Msg::kSecondIndices, 0, &counter);
    quiet.receiveMessage(nullptr, AM_Msg::kSecondIndices, 0, &counter);
    EXPECT_EQ(asks.getFirstSecondIndex(), 1);
    // Numbering starts at 1, so 0 can stand for a module that took no second index.
    EXPECT_EQ(quiet.getFirstSecondIndex(), 0);
    EXPECT_EQ(counter, 5);
}

TEST(ModulationSourceNames, NumberedWhenThereIsMoreThanOneOutput)
{
    std::vector<AM_ModSourceInfo> table(8);
    ModuleShape two;
    two.modOutputs = 2;
    TestModule sequencer(nullptr, "Seq: Sequencer", two);
    int32_t counter = 5;
    sequencer.receiveMessage(nullptr, AM_Msg::kModIndices, 0, &counter);
    sequencer.receiveMessage(nullptr, AM_Msg::kModSourceNames, 1, table.data());
    // The table is indexed by the modulation index itself, so outputs 5 and 6 fill entries 5 and
    // 6, while the numbers in the names count from 0 within the module.
    EXPECT_STREQ(table[5].name, "Sequencer 0");
    EXPECT_STREQ(table[6].name, "Sequencer 1");
    EXPECT_EQ(table[5].flags, 0xA0000u);
    EXPECT_EQ(table[6].count, 1u);
    // The entry after the module's last output is not touched.
    EXPECT_STREQ(table[7].name, "");

    ModuleShape one;
    one.modOutputs = 1;
    TestModule envelope(nullptr, "Env1: Envelope1", one);
    AM_ModSourceInfo entry{};
    envelope.getModSourceName(0, &entry);
    // A single output needs no number to tell it apart, so the display name is used as it is.
    EXPECT_STREQ(entry.name, "Envelope1");
}

TEST(ModulationSourceNames, LongNamesAreCutTo23Characters)
{
    ModuleShape shape;
    shape.modOutputs = 3;
    TestModule module(nullptr, "Lfo: A long modulator name", shape);
    AM_ModSourceInfo entry;
    // Filling the entry with 'x' makes a missing terminator or an unset field show up, which a
    // zeroed entry would hide.
    std::memset(&entry, 'x', sizeof entry);
    module.getModSourceName(2, &entry);
    // The display name has 21 characters, and the blank and the digit bring it to exactly 23, so
    // nothing is cut.
    EXPECT_EQ(std::string(entry.name), "A long modulator name 2");
    // " 12" would make 24 characters. The last digit is lost, and the name then ends in 1 as if it
    // belonged to output 1.
    module.getModSourceName(12, &entry);
    EXPECT_EQ(std::strlen(entry.name), 23u);
    EXPECT_EQ(std::string(entry.name), "A long modulator name 1");
    EXPECT_EQ(entry.flags, 0xA0000u);
}

TEST(AudioObjectMemory, SizesRoundTo16BytesAndMultiplyByInstances)
{
    ModuleShape shape;
    shape.stateBytes = 20;
    shape.paramBytes = 4;
    TestModule module(nullptr, "Osc: Osc", shape);
    // 20 bytes round up to 32. The stride read next counts floats, so it is 32 / 4 = 8. The 4
    // parameter bytes likewise become 16 bytes, or 4 floats.
    EXPECT_EQ(AM_AudioObject::computeStateSize(&module), 32);
    EXPECT_EQ(module.getStateStride(), 8);
    EXPECT_EQ(AM_AudioObject::computeParamSize(&module), 16);
    EXPECT_EQ(module.getParamStride(), 4);
    // The size is computed again after this change, and both results double: 2 * 32 = 64 bytes and
    // a stride of 16 floats.
    module.setInstances(2);
    EXPECT_EQ(AM_AudioObject::computeStateSize(&module), 64);
    EXPECT_EQ(module.getStateStride(), 16);
}

// A parent with eight child voices whose two children need 96 bytes.
struct VoicedTree
{
    VoicedTree()
    {
        ModuleShape parentShape;
        parentShape.stateBytes = 16;
        parent = std::make_unique<TestModule>(nullptr, "Par: Parent", parentShape);
        parent->setChildVoices(8);
        ModuleShape a;
        a.stateBytes = 32;
        ModuleShape b;
        // 60 bytes round up to 64, which together with A's 32 makes the 96 bytes of one voice.
        b.stateBytes = 60;
        childA = new TestModule(nullptr, "A: A", a);
        childB = new TestModule(nullptr, "B: B", b);
        parent->add(childA);
        parent->add(childB);
        ModuleShape after;
        after.stateBytes = 16;
        sibling = new TestModule(nullptr, "S: S", after);
        // The sibling stands beside the parent and not below it, so the eight child voices do not
        // apply to it.
        parent->appendSibling(sibling);
    }
    std::unique_ptr<TestModule> parent;
    TestModule* childA;
    TestModule* childB;
    TestModule* sibling;
};

TEST(AudioObjectMemory, VoiceCopiesAdvanceTheStateCursor)
{
    VoicedTree tree;
    const int64_t stateBytes = AM_AudioObject::computeStateSize(tree.parent.get());
    const int64_t paramBytes = AM_AudioObject::computeParamSize(tree.parent.get());
    // 16 for the parent, 768 for eight voices of its children and 16 for the sibling make 800
    // bytes. The walk goes on to the siblings of the object it is started on.
    EXPECT_EQ(stateBytes, 16 + 8 * 96 + 16);
    std::vector<uint8_t> stateArea(static_cast<size_t>(stateBytes) + 16);
    std::vector<uint8_t> paramArea(static_cast<size_t>(paramBytes));
    uint8_t* base = stateArea.data();
    uint8_t* stateCursor = base;
    uint8_t* paramCursor = paramArea.data();
    // Both cursors are moved along as blocks are handed out. The checks below expect them to end
    // exactly at the computed sizes, so the size and assignment walks must agree on rounding and
    // voices.
    tree.parent->assignMemory(stateCursor, paramCursor, nullptr);

    // State pointers point to floats. The cast turns their distance from the base into bytes.
    const auto offset = [&](float* p) { return reinterpret_cast<uint8_t*>(p) - base; };
    EXPECT_EQ(offset(tree.parent->getState()), 0);
    EXPECT_EQ(offset(tree.childA->getState()), 16);
    // B follows A's 32 bytes within voice 0: 16 + 32 = 48.
    EXPECT_EQ(offset(tree.childB->getState()), 48);
    // Voice 0 of the children took 96 bytes, the other seven 672.
    EXPECT_EQ(offset(tree.sibling->getState()), 16 + 96 + 672);
    EXPECT_EQ(stateCursor - base, stateBytes);
    EXPECT_EQ(paramCursor - paramArea.data(), paramBytes);
    EXPECT_EQ(tree.childA->getVoices(), 8);
    // The voice stride is in bytes and spans both children, unlike getStateStride(), which counts
    // the floats of one module.
    EXPECT_EQ(tree.childB->getVoiceStride(), 96);
    EXPECT_EQ(tree.parent->getVoices(), 1);
    EXPECT_EQ(tree.sibling->getVoices(), 1);
}

TEST(AudioObjectMemory, SetVoicesCopiesVoiceZeroIntoTheOtherCopies)
{
    VoicedTree tree;
    const int64_t stateBytes = AM_AudioObject::computeStateSize(tree.parent.get());
    // The result is not needed here. The call is made for its effect on the modules, so that the
    // sizes are in place before memory is assigned.
    AM_AudioObject::computeParamSize(tree.parent.get());
    // The area starts out as zeros, so a voice copy that ran over into the sibling would change
    // the 0 checked at the end.
    std::vector<float> stateArea(static_cast<size_t>(stateBytes / 4), 0.0f);
    std::vector<float> paramArea(64, 0.0f);
    uint8_t* stateCursor = reinterpret_cast<uint8_t*>(stateArea.data());
    uint8_t* paramCursor = reinterpret_cast<uint8_t*>(paramArea.data());
    tree.parent->assignMemory(stateCursor, paramCursor, nullptr);

    float* a = tree.childA->getState();
    for (int i = 0; i < 8; ++i)
        a[i] = static_cast<float>(i + 1);
    tree.childB->getState()[0] = 42.0f;
    // Called on A alone, yet B's copies are checked as well: the call also covers the siblings
    // that follow. Voice 0 of both children is filled beforehand, because it is the source of the
    // copies.
    tree.childA->setVoices(8, 96);
    for (int voice = 1; voice < 8; ++voice)
    {
        // 96 bytes are 24 floats: 8 of A and 16 of B. Voice 1 of A therefore starts at a + 24, and
        // the copies of B are the same distance apart.
        const float* copy = a + static_cast<ptrdiff_t>(voice) * 24;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(copy[i], static_cast<float>(i + 1)) << "voice " << voice;
        EXPECT_EQ(tree.childB->getState()[static_cast<size_t>(voice) * 24], 42.0f);
    }
    // The sibling after the parent is outside the voice copies.
    EXPECT_EQ(tree.sibling->getState()[0], 0.0f);
}

// A tree of four modules: root (2) > A (1) > G (2), then B (1) after root.
struct ParameterTree
{
    ParameterTree()
    {
        ModuleShape r;
        r.params = {floatParam("R0", "Root 0", 0, 1, 0), floatParam("R1", "Root 1", 0, 1, 0)};
        root = std::make_unique<TestModule>(nullptr, "R: Root", r);
        ModuleShape a;
        a.params = {floatParam("A0", "A 0", 0, 1, 0)};
        childA = new TestModule(nullptr, "A: A", a);
        ModuleShape g;
        g.params = {floatParam("G0", "G 0", 0, 1, 0), intParam("G1", "G 1", 0, 9, 3)};
        grandchild = new TestModule(nullptr, "G: G", g);
        ModuleShape b;
        b.params = {floatParam("B0", "B 0", 0, 1, 0)};
        sibling = new TestModule(nullptr, "B: B", b);
        root->add(childA);
        childA->add(grandchild);
        root->appendSibling(sibling);
        int32_t counter = 0;
        // No owner numbers this tree, so the messages are sent by hand in pre-order with one
        // running counter. This gives root 0, A 1, G 2 and B 3.
        for (TestModule* m : {root.get(), childA, grandchild, sibling})
            m->receiveMessage(nullptr, AM_Msg::kModuleIndex, 0, &counter);
    }
    std::unique_ptr<TestModule> root;
    TestModule* childA;
    TestModule* grandchild;
    TestModule* sibling;
};

TEST(TreeParameters, NumberedInPreOrder)
{
    ParameterTree tree;
    // With true the count takes in the subtree and the siblings after the root: 2 + 1 + 2 + 1 = 6.
    // With false it stops at the root's own two.
    EXPECT_EQ(tree.root->countTreeParameters(true), 6);
    EXPECT_EQ(tree.root->countTreeParameters(false), 2);
    const char* expected[] = {"R0", "R1", "A0", "G0", "G1", "B0"};
    for (int i = 0; i < 6; ++i)
    {
        ParamInfo* info = tree.root->getTreeParameterInfo(i);
        ASSERT_NE(info, nullptr) << i;
        EXPECT_STREQ(info->shortName, expected[i]);
    }
    // An index outside 0 to 5 gives null on either side and no assertion.
    EXPECT_EQ(tree.root->getTreeParameterInfo(6), nullptr);
    EXPECT_EQ(tree.root->getTreeParameterInfo(-1), nullptr);
    // A's walk covers A and its subtree; B follows the root, not A.
    EXPECT_EQ(tree.childA->getTreeParameterInfo(2), tree.grandchild->getParameterInfo(1));
    EXPECT_EQ(tree.childA->getTreeParameterInfo(3), nullptr);

    ParamInfo copy;
    // Three parameters come before G, so tree index 4 is its local index 4 - 3 = 1. The copy also
    // carries G's module index, which is 2.
    EXPECT_TRUE(tree.root->copyTreeParameterInfo(4, &copy));
    EXPECT_STREQ(copy.shortName, "G1");
    EXPECT_EQ(copy.moduleIndex, 2);
    EXPECT_EQ(copy.localIndex, 1);
    EXPECT_FALSE(tree.root->copyTreeParameterInfo(6, &copy));
}

TEST(TreeParameters, PointersReachTheOwningModuleAndNullPastTheEnd)
{
    ParameterTree tree;
    std::vector<float> params(64, 0.0f);
    std::vector<float> state(64, 0.0f);
    AM_AudioObject::computeStateSize(tree.root.get());
    AM_AudioObject::computeParamSize(tree.root.get());
    uint8_t* stateCursor = reinterpret_cast<uint8_t*>(state.data());
    uint8_t* paramCursor = reinterpret_cast<uint8_t*>(params.data());
    // The sizes are computed beforehand, and the pointers checked below come into being with this
    // call.
    tree.root->assignMemory(stateCursor, paramCursor, nullptr);
    // G1 is the second parameter of G and lies one float after the start of G's block, not at
    // offset 4 in the root's block.
    EXPECT_EQ(tree.root->getTreeParameterPointer(4), tree.grandchild->getParameterBlock() + 1);
    EXPECT_EQ(tree.root->getTreeParameterPointer(5), tree.sibling->getParameterBlock());
    EXPECT_EQ(tree.root->getTreeParameterPointer(6), nullptr);

    // A type-0 parameter reads its storage as an integer.
    const int32_t whole = 7;
    // The bits of the integer are copied into float storage. Assigning 7.0f would store
    // 0x40E00000, which reads as 1088421888 when taken as an integer.
    std::memcpy(tree.grandchild->getParameterBlock() + 1, &whole, sizeof whole);
    EXPECT_EQ(tree.grandchild->getParameterValue(1), 7.0f);
    tree.grandchild->getParameterBlock()[0] = 0.25f;
    EXPECT_EQ(tree.grandchild->getParameterValue(0), 0.25f);
}

TEST(TreeParameters, MissingDescriptorForADeclaredParameterStopsTheSetUp)
{
    ModuleShape shape;
    shape.params = {floatParam("P0", "P 0", 0, 1, 0)};
    // The module claims two parameters but has a descriptor for one.
    shape.declaredParams = 2;
    TestModule module(nullptr, "Bad: Module", shape);
    LogCapture log;
    EXPECT_NE(module.getTreeParameterInfo(0), nullptr);
    try
    {
        // Index 1 is below the declared count, so the missing descriptor is an error and throws.
        // An index past the declared parameters gives null instead, as the test of the numbering
        // shows.
        module.getTreeParameterInfo(1);
        FAIL() << "no assertion";
    }
    catch (const char* text)
    {
        EXPECT_NE(std::string(text).find(
                      "Object does not return ParameterInfo for declared numer of parameters"),
                  std::string::npos);
    }
    // The log names the index and the module, which the thrown text is not checked for.
    EXPECT_TRUE(log.contains("getParameterInfo ( 1 ) is NULL in Bad: Module"));
}

TEST(EventChains, MembersAreLinkedInPreOrderAfterTheHead)
{
    std::vector<std::string> received;
    ModuleShape midi;
    midi.kindBits = AM_Kind::kMidiChain;
    ModuleShape gate;
    gate.kindBits = AM_Kind::kGateChain;
    ModuleShape both;
    both.kindBits = AM_Kind::kMidiChain | AM_Kind::kGateChain;
    auto root = std::make_unique<TestModule>(nullptr, "R: Root", midi);
    auto* a = new TestModule(nullptr, "A: A", gate);
    auto* a1 = new TestModule(nullptr, "A1: A1", both);
    auto* b = new TestModule(nullptr, "B: B", midi);
    auto* plain = new TestModule(nullptr, "P: Plain");
    // The order of adding gives the pre-order R, A, A1, P, B. The MIDI bit is set on R, A1 and B,
    // and the gate bit on A and A1.
    root->add(a);
    a->add(a1);
    root->add(plain);
    root->add(b);
    // P gets the log as well, so its absence from the result shows that a module without chain
    // bits is skipped.
    for (TestModule* m : {root.get(), a, a1, b, plain})
        m->midiLog = &received;

    AM_MidiEventChain midiHead;
    AM_GateEventChain gateHead;
    // Linking returns the last member, to which a further chain could be attached.
    EXPECT_EQ(root->linkMidiChain(&midiHead), b);
    EXPECT_EQ(root->linkGateChain(&gateHead), a1);
    // One call on the head reaches all members in turn. A1 belongs to both chains and appears once
    // in each.
    midiHead.handleMidiEvent(3, 60, 1.0f, 0.0f, 0);
    gateHead.handleGateEvent(9, 0, 0, 0, 0);
    EXPECT_EQ(received, (std::vector<std::string>{"R:3", "A1:3", "B:3", "A:g9", "A1:g9"}));
    EXPECT_EQ(b->getNextMidi(), nullptr);
}

TEST(AudioObjectMessages, NumberingTablesAndConstants)
{
    TestOwner owner;
    auto* circuit = new AM_CircuitObject(&owner, "C: Circuit", 2, 0);
    auto* module = new TestModule(&owner, "M: Module");
    circuit->add(module);
    owner.engage(circuit);
    EXPECT_EQ(circuit->getModuleIndex(), 0);
    EXPECT_EQ(module->getModuleIndex(), 1);
    EXPECT_EQ(owner.modules, (std::vector<AM_AudioObject*>{circuit, module}));
    EXPECT_EQ(circuit->getCircuitIndex(), 0);
    // -1 marks a module that is not a circuit, since 0 is already a valid circuit index.
    EXPECT_EQ(module->getCircuitIndex(), -1);
    EXPECT_EQ(owner.circuitTable, (std::vector<int32_t>{0}));
    EXPECT_STREQ(owner.directory[1].shortName, "M");
    EXPECT_EQ(owner.directory[1].groupNumber, -1);

    uint32_t words[32];
    for (uint32_t i = 0; i < 32; ++i)
        words[i] = i * 3;
    module->receiveMessage(nullptr, AM_Msg::kConstants, 0, words);
    // The last of the 32 words, 31 * 3 = 93, is read back to show that the table is reachable up
    // to its end.
    EXPECT_EQ(module->getConstants()[31], 93u);

    // Created this late so that the text printed by engage() stays out of the exact comparison
    // below.
    LogCapture log;
    module->receiveMessage(nullptr, AM_Msg::kDiagnostics, 0, nullptr);
    EXPECT_EQ(log.text(),
              "\n--------------------------------------------------------------------\n"
              "DataDiagnostics Object M: Module:\n"
              "--------------------------------------------------------------------\n\n");
}

// Deriving from both bases lets this module act as the sender of a message and also supply the
// subject and body that a receiver asks for.
class TestInterCom : public TestModule, public AM_InterComSender
{
public:
    TestInterCom() : TestModule(nullptr, "ICom: InterCom") {}
    const char* getCurrentSubject() const override { return "COM_VIEW_INITIALIZED"; }
    const char* getCurrentBody() const override { return "body"; }
};

class InterComListener : public TestModule
{
public:
    InterComListener() : TestModule(nullptr, "L: Listener") {}
    void receiveInterComMessage(const char* subject, const char* body) override
    {
        // Joining with a slash lets one comparison cover both parts. It also means that even a
        // call with two empty texts would leave a mark.
        got = std::string(subject) + "/" + body;
    }
    std::string got;
};

TEST(AudioObjectMessages, InterComMessagesReachReceiversThroughTheSender)
{
    TestInterCom interCom;
    InterComListener listener;
    // The data pointer is null: subject and body are fetched from the sender, not carried by the
    // message.
    listener.receiveMessage(&interCom, AM_Msg::kInterCom, 0, nullptr);
    EXPECT_EQ(listener.got, "COM_VIEW_INITIALIZED/body");
    InterComListener other;
    // This sender is a plain module without the sender interface, so the message is dropped. The
    // string stays empty, without even the slash.
    other.receiveMessage(&listener, AM_Msg::kInterCom, 0, nullptr);
    EXPECT_EQ(other.got, "");
}

TEST(SharedMemory, HeldByEveryTakerAndFreedWithTheLast)
{
    LogCapture log;
    // Held by pointers so that the test can choose the order in which the two holders are
    // destroyed.
    auto creator = std::make_unique<TestModule>(nullptr, "Own: Owner");
    auto taker = std::make_unique<TestModule>(nullptr, "Tak: Taker");
    auto* data = static_cast<uint8_t*>(creator->getSharedMemory(64));
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(data[i], 0);
    AM_SharedMemoryRec* record = creator->getSharedMemoryRecord();
    // A module that already has a block gets the same one again, whatever size it asks for here.
    EXPECT_EQ(creator->getSharedMemory(32), data);
    taker->setSharedMemory(record);
    EXPECT_EQ(record->holders, 2);

    TestModule other(nullptr, "Oth: Other");
    other.getSharedMemory(16);
    // This module already holds a block of its own, so the second record is refused with a log
    // line and its holder count stays at 2.
    other.setSharedMemory(record);
    EXPECT_TRUE(log.contains("Duplicate Shared Memory Pointer ERROR in Oth: Other"));
    EXPECT_EQ(record->holders, 2);

    // The creator goes first. The block does not belong to it alone, so the count drops to 1 and
    // nothing is freed.
    creator.reset();
    EXPECT_FALSE(log.contains("Own: Owner deletes sharedMemoryRec"));
    EXPECT_EQ(record->holders, 1);
    // The last holder frees the block, whoever created it, and the log line carries the taker's
    // name. From here on the record pointer must not be used.
    taker.reset();
    EXPECT_TRUE(log.contains("Tak: Taker deletes sharedMemoryRec of size 64"));
}

TEST(Randomize, GeneratorFollowsItsRecurrence)
{
    AM_RandomGenerator random;
    // Compared as bit patterns, so that a change in the last bit of a result fails too. A new
    // generator starts from fixed seeds, which makes the sequence repeatable.
    const uint32_t expected[] = {0x3fc77341u, 0x3fc9ea60u, 0x3fc99da7u};
    for (uint32_t bits : expected)
        EXPECT_EQ(std::bit_cast<uint32_t>(random.next()), bits);
    for (int i = 0; i < 1000; ++i)
    {
        const float r = random.next();
        ASSERT_GE(r, 1.0f);
        ASSERT_LT(r, 2.0f);
    }
}

TEST(Randomize, MovesEligibleParametersThroughTheOwner)
{
    TestOwner owner;
    ModuleShape shape;
    shape.paramBytes = 32;
    shape.params = {floatParam("F", "Float", 0, 10, 2), intParam("I", "Int", 0, 8, 3),
                    floatParam("K", "Kept", 0, 10, 5), floatParam("K2", "Kept2", 0, 10, 5),
                    ParamInfo("Mtr", "Meter", AM_ParamType::kMeter, 0, 10, 5, "")};
    shape.params[2].flags = AM_ParamFlag::kHidden;
    shape.params[3].flags = AM_ParamFlag::kNotStored;
    auto* module = new TestModule(&owner, "Rnd: Random", shape);
    owner.engage(module);
    ASSERT_EQ(owner.values.size(), 5u);

    // Amount 0 keeps the float; the integer keeps its value or its default.
    AM_RandomGenerator shadow = owner.random;
    module->randomize(0.0f);
    EXPECT_EQ(owner.values[0], 2.0f);
    // The current value and the default are both 3 here, so either outcome gives the same result.
    EXPECT_TRUE(owner.values[1] == 3.0f);
    // One draw for each eligible parameter, none for the others.
    shadow.next();
    shadow.next();
    EXPECT_EQ(owner.random.s1, shadow.s1);
    EXPECT_EQ(owner.random.s2, shadow.s2);

    // Amount 100 lands the float on the random point of its range; the
    // integer draws a second number when the amount exceeds the threshold.
    shadow = owner.random;
    // The draws have to be taken in parameter order, the float before the integer, or the two
    // predictions would be swapped.
    const float rf = shadow.next();
    const float ri = shadow.next();
    float expectedInt = 3.0f;
    // The threshold runs from 0 to 150. A draw of 1.5 gives 75, which is below 100, so a second
    // draw picks the value. A draw of 1.8 gives 120, and the integer stays at 3.
    if (100.0f > (ri - 1.0f) * 150.0f)
        expectedInt = std::round(8.0f * (shadow.next() - 1.0f));
    else if ((ri - 1.0f) * 150.0f > 100.0f)
        expectedInt = 3.0f;
    module->randomize(100.0f);
    // At amount 100 the old value has no weight left: a draw of 1.3 would give 3, whatever was
    // there before.
    EXPECT_FLOAT_EQ(owner.values[0], 10.0f * (rf - 1.0f));
    EXPECT_EQ(owner.values[1], expectedInt);
    EXPECT_EQ(owner.values[2], 5.0f);
    EXPECT_EQ(owner.values[3], 5.0f);
    EXPECT_EQ(owner.values[4], 5.0f);
    // The new value reaches the module's own block as well as the owner's list.
    EXPECT_FLOAT_EQ(module->getParameterBlock()[0], owner.values[0]);
}

TEST(AudioObjectOwner, SetThroughOwnerUsesTheParameterBaseAndTellsTheHost)
{
    TestOwner owner;
    ModuleShape shape;
    shape.params = {floatParam("A", "A", 0, 1, 0), floatParam("B", "B", 0, 1, 0)};
    auto* first = new TestModule(&owner, "F: First", shape);
    auto* second = new TestModule(&owner, "S: Second", shape);
    first->add(second);
    owner.engage(first);
    // The first module owns parameters 0 and 1, so the second starts at 2.
    EXPECT_EQ(second->getParameterBase(), 2);
    // Local index 1 plus the base 2 writes value 3 of the owner. With false as the last argument
    // the host is not told.
    second->setParameterThroughOwner(1, 0.5f, false);
    EXPECT_EQ(owner.values[3], 0.5f);
    EXPECT_TRUE(owner.hostCalls.empty());
    second->setParameterThroughOwner(0, 0.25f, true);
    ASSERT_EQ(owner.hostCalls.size(), 1u);
    // The second number of the pair is the global index, 2 + 0, and not the local one.
    EXPECT_EQ(owner.hostCalls[0], (std::pair<int32_t, intptr_t>{1, 2}));
    EXPECT_EQ(second->getParameterThroughOwner(0), 0.25f);
}

TEST(AudioObjectActivity, ModulatorsRunOnlyWhileTheirSourcesAreUsed)
{
    TestOwner owner;
    ModuleShape shape;
    shape.kindBits = AM_Kind::kGatedByModUsage;
    shape.modOutputs = 1;
    TestModule lfo(&owner, "Lfo: Lfo", shape);
    // Index 24 is the first that falls into word 1, where it is bit 0.
    int32_t counter = 24;
    lfo.receiveMessage(nullptr, AM_Msg::kModIndices, 0, &counter);
    // The usage bits sit in the fraction of a float between 1 and 2. Bit 1 stands for index 25,
    // another module's source, so this one has no reason to run.
    owner.context.modUsage[1] = std::bit_cast<float>(0x3F800000u | 0x2u);
    EXPECT_FALSE(lfo.isActiveFor(&owner.context));
    // The answer of isActiveFor() is also kept in the module and can be read through isRunning().
    EXPECT_FALSE(lfo.isRunning());
    owner.context.modUsage[1] = std::bit_cast<float>(0x3F800000u | 0x1u);
    EXPECT_TRUE(lfo.isActiveFor(&owner.context));
    // A plain 1.0 has no fraction bits set, so no source of this word is in use. The module can
    // then run because of the override below and for no other reason.
    owner.context.modUsage[1] = 1.0f;
    lfo.setAlwaysActive(true);
    EXPECT_TRUE(lfo.shouldRun(0));
    lfo.setAlwaysActive(false);
    EXPECT_FALSE(lfo.hasKind(AM_Kind::kAlwaysActive));

    TestModule plain(&owner, "Osc: Osc");
    // Without the kind bit that ties a module to the usage words, the empty word has no effect.
    EXPECT_TRUE(plain.isActiveFor(&owner.context));
}

TEST(AudioObjectTree, GroupRevisionUseAndLatencyFollowTheTree)
{
    TestModule root(nullptr, "R: Root");
    root.setGroupNumber(4, false, false);
    auto* a = new TestModule(nullptr, "A: A");
    auto* a1 = new TestModule(nullptr, "A1: A1");
    auto* a2 = new TestModule(nullptr, "A2: A2");
    a->add(a1);
    a->add(a2);
    // A1 and A2 joined A before A joined the root. The group number must therefore pass down the
    // whole subtree when A is added.
    root.add(a);
    EXPECT_EQ(a->getGroupNumber(), 4);
    EXPECT_EQ(a1->getGroupNumber(), 4);
    EXPECT_EQ(a2->getGroupNumber(), 4);

    root.setRevision(8200);
    EXPECT_EQ(a->getRevision(), 8200u);
    EXPECT_EQ(a1->getRevision(), 8200u);
    EXPECT_EQ(a2->getRevision(), 0u); // siblings are not told

    EXPECT_FALSE(a->isUsed());
    // Use of a child counts for its parent, so A is used although its own count was not changed.
    a2->changeUseCount(true);
    EXPECT_TRUE(a->isUsed());
    a2->changeUseCount(false);
    EXPECT_FALSE(a->isUsed());

    a->setLatencySamples(10);
    // Large enough to stand out: were latencies added up, A would report 110 and the root 111.
    a1->setLatencySamples(100);
    root.setLatencySamples(1);
    // A module that is not a circuit does not add its children's latency.
    EXPECT_EQ(root.getLatency(), 1);
    EXPECT_EQ(a->getLatency(), 10);
}

TEST(AudioObjectTree, InObjectsStartANewListUnderANewKey)
{
    TestModule module(nullptr, "M: Module");
    AM_InObjectLink first{nullptr, nullptr};
    AM_InObjectLink second{nullptr, nullptr};
    EXPECT_EQ(module.appendInObject(&first, 7), nullptr);
    EXPECT_EQ(module.getFirstInObject(), &first);
    // The call returns the link that was last before, and null when it starts a list.
    EXPECT_EQ(module.appendInObject(&second, 7), &first);
    EXPECT_EQ(module.getLastInObject(), &second);
    // The new key 8 drops the list kept under 7. The return value is null again, and the first
    // link can be used a second time.
    EXPECT_EQ(module.appendInObject(&first, 8), nullptr);
    EXPECT_EQ(module.getFirstInObject(), &first);

    ModuleShape passing;
    passing.kindBits = AM_Kind::kAudioProxy;
    auto* child = new TestModule(nullptr, "C: Child", passing);
    module.add(child);
    // A child with the proxy kind passes the link on to its parent. The parent sees the new key 9
    // and starts a list there, while the child's own list stays empty.
    EXPECT_EQ(child->appendInObject(&second, 9), nullptr);
    EXPECT_EQ(module.getFirstInObject(), &second);
    EXPECT_EQ(child->getFirstInObject(), nullptr);
}

TEST(AudioObjectDiagnostics, TestValuesAndSideChainsReport)
{
    TestModule module(nullptr, "T: Tester");
    LogCapture log;
    module.printTestValue("start");
    float value = 0.0f;
    // The module keeps the pointer and not the value, so the later change to 1.5 is seen without
    // another call.
    module.setTestValue(&value);
    module.printTestValue("zero");
    value = 1.5f;
    module.printTestValue("end");
    // Three calls leave two lines: a missing pointer is reported as NULL, while a value of 0
    // prints nothing.
    EXPECT_EQ(log.text(), "#TEST# NULL @ start - (T: Tester)\n#TEST# 1.50 @ end - (T: Tester)\n");

    log.clear();
    module.setSideChainBuffer(1, nullptr);
    EXPECT_TRUE(log.contains("ALERT! AM_AudioObject::setSideChainBuffer called on side chain "
                             "agnostic module T: Tester SideChain: 1"));
}

} // namespace
