// PScript name tables: declarations and their limits, scopes, the dump at
// the end of a preset text, function lookup and the keyword manager's lists.
#include "ScriptRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::LogCapture;
using qxr_test::MachineRig;

// A name may be declared again only with the same type and the same array length. The existing
// variable then comes back, so pointers to it stay good. Any difference gives null and a log line.
TEST(ScriptVariables, RepeatedDeclarationsMatchOnlyWhenIdentical)
{
    MachineRig rig;
    AM_ScriptVariable* x = rig.declare("x", AM_ScriptType::kFloat);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(rig.declare("x", AM_ScriptType::kFloat), x);
    // The third argument is an array length. With it the element type kInt becomes kIntArray in
    // the variable.
    AM_ScriptVariable* list = rig.declare("list", AM_ScriptType::kInt, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->type, AM_ScriptType::kIntArray);
    EXPECT_EQ(rig.declare("list", AM_ScriptType::kInt, 3), list);

    LogCapture log;
    EXPECT_EQ(rig.declare("x", AM_ScriptType::kInt), nullptr);
    EXPECT_TRUE(log.contains("ERROR can't redeclare variable x\n"));
    log.clear();
    EXPECT_EQ(rig.declare("list", AM_ScriptType::kInt, 4), nullptr);
    EXPECT_TRUE(log.contains("ERROR can't redeclare variable list\n"));
    EXPECT_EQ(rig.declare("text", 2), nullptr);
    EXPECT_TRUE(log.contains("ERROR can't create variable text of type 2\n"));
    // Neither the repeat of x nor the refused int x took a second slot in the float store.
    EXPECT_EQ(rig.machine->variables.counts[AM_ScriptType::kFloat], 1u);
}

// Each type has a store of fixed size. The test fills the one for floats and the one for int
// arrays to the last slot, then asks for one more of each.
TEST(ScriptVariables, StoresRunOutWithTheirOwnLines)
{
    MachineRig rig;
    // The names must differ, f0, f1 and so on, because a repeated name would return the old
    // variable and use no slot.
    for (int k = 0; k < AM_ScriptVariables::kScalars; ++k)
        ASSERT_NE(rig.declare(("f" + std::to_string(k)).c_str(), AM_ScriptType::kFloat), nullptr);
    for (int k = 0; k < AM_ScriptVariables::kArrays; ++k)
        ASSERT_NE(rig.declare(("a" + std::to_string(k)).c_str(), AM_ScriptType::kInt, 2), nullptr);
    LogCapture log;
    EXPECT_EQ(rig.declare("late", AM_ScriptType::kFloat), nullptr);
    EXPECT_TRUE(log.contains("OUT OF MEMORY ERROR: can't create float late\n"));
    EXPECT_EQ(rig.declare("lateArray", AM_ScriptType::kInt, 2), nullptr);
    EXPECT_TRUE(log.contains("OUT OF MEMORY ERROR: can't create int array lateArray\n"));
    // Ints and float arrays have stores of their own.
    EXPECT_NE(rig.declare("n", AM_ScriptType::kInt), nullptr);
    EXPECT_NE(rig.declare("fa", AM_ScriptType::kFloat, 2), nullptr);
}

TEST(ScriptVariables, OverlongNamesAndArraysAreRefusedBeforeAnythingIsFilled)
{
    MachineRig rig;
    LogCapture log;
    // One character over the limit of 31.
    const std::string longName(32, 'n');
    EXPECT_EQ(rig.declare(longName.c_str(), AM_ScriptType::kFloat), nullptr);
    EXPECT_TRUE(log.contains("the name is longer than 31 characters"));
    EXPECT_NE(rig.declare(std::string(31, 'n').c_str(), AM_ScriptType::kFloat), nullptr);
    // The lists are indexed by name length minus one: five-letter names sit in lists[4], so a
    // 32-character name would belong in lists[31]. Null here shows that the refused name was not
    // linked in.
    EXPECT_EQ(rig.machine->variables.lists[31], nullptr);

    // The limit itself is 65536, so this asks for 65537 elements. The count checked below stays 0,
    // as the refusal comes before a slot is taken.
    EXPECT_EQ(rig.declare("huge", AM_ScriptType::kFloat, AM_ScriptVariables::kMaxArrayLength + 1),
              nullptr);
    EXPECT_TRUE(log.contains("OUT OF MEMORY ERROR: can't create float array huge[ 65537 ]\n"));
    EXPECT_EQ(rig.machine->variables.counts[AM_ScriptType::kFloatArray], 0u);
}

TEST(ScriptVariables, BlockVariablesAreHiddenAfterTheBlockButStillDumped)
{
    MachineRig rig;
    AM_ScriptMachine* m = rig.machine;
    rig.intOf(rig.declare("outer", AM_ScriptType::kInt)) = 4;
    AM_ScriptMachine::enterScope(m);
    AM_ScriptVariable* inner = rig.declare("inner", AM_ScriptType::kFloat);
    // The test itself gives the variable the level of the open block, so leaving that block should
    // hide it while outer, declared at level 0, stays visible.
    inner->scopeLevel = m->scopeLevel;
    rig.floatOf(inner) = 2.5f;
    AM_ScriptVariable* pair = rig.declare("pair", AM_ScriptType::kInt, 2);
    pair->scopeLevel = m->scopeLevel;
    // Only element 1 is written. The dump is later expected to show 0 for element 0, so an array's
    // storage must start cleared.
    m->variables.intArrays[pair->slot][1] = 9;
    EXPECT_EQ(AM_ScriptVariables::findInList(m->variables.lists[4], "inner"), inner);
    AM_ScriptMachine::leaveScope(m);
    EXPECT_EQ(m->scopeLevel, 0u);
    EXPECT_EQ(AM_ScriptVariables::findInList(m->variables.lists[4], "inner"), nullptr);
    EXPECT_NE(AM_ScriptVariables::findInList(m->variables.lists[4], "outer"), nullptr);
    // A hidden name may be declared anew.
    EXPECT_NE(rig.declare("inner", AM_ScriptType::kInt), nullptr);

    LogCapture log;
    AM_ScriptVariables::dump(m);
    const std::string text = log.text();
    EXPECT_NE(text.find("outer = 4\n"), std::string::npos);
    EXPECT_NE(text.find("inner = 2.50\n"), std::string::npos);
    EXPECT_NE(text.find("pair[  0 ] = 0\n"), std::string::npos);
    EXPECT_LT(text.find("pair[  0 ] = 0\n"), text.find("pair[  1 ] = 9\n"));
    EXPECT_LT(text.find("outer = 4\n"), text.find("inner = 2.50\n"))
        << "the retired variables come after the visible ones";
    // The dump also empties the scope chain and the name lists, so no variable can be looked up by
    // name after it.
    EXPECT_EQ(m->scopes, nullptr);
    for (AM_ScriptVariable* head : m->variables.lists)
        EXPECT_EQ(head, nullptr);
}

TEST(ScriptFunctions, BuiltInsWinOverUserFunctionsOfTheSameName)
{
    MachineRig rig;
    auto* sine = new AM_Symbol("sin", 7);
    rig.keyWords.addFunction(sine);
    auto* twice = new AM_Symbol("twice", 3);
    twice->count = 2;
    std::strcpy(twice->signature, "FF");
    rig.keyWords.addFunction(twice);

    LogCapture log;
    const AM_ScriptFunctionRow* row = rig.keyWords.findFunction("sin");
    ASSERT_NE(row, nullptr);
    // Null data marks a built-in's row. A user function's row carries its symbol there instead.
    EXPECT_EQ(row->data, nullptr);
    EXPECT_STREQ(row->signature, "FF");
    EXPECT_TRUE(log.contains("searching function 'sin'\n"));
    // The built-in match ends the search before the symbols are tried.
    EXPECT_FALSE(log.contains("found Symbol"));

    row = rig.keyWords.findFunction("twice");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->data, twice);
    EXPECT_EQ(row->count, 2u);
    // A user function has no handler of its own: its row borrows the one of the kJSR opcode.
    EXPECT_EQ(row->handler, AM_scriptOpcodes()[AM_ScriptOp::kJSR].handler);
    EXPECT_TRUE(log.contains("found Symbol 'twice'\n"));

    EXPECT_EQ(rig.keyWords.findFunction("nothing"), nullptr);
    EXPECT_TRUE(log.contains("Not found... returning NULL\n"));
}

TEST(ScriptFunctions, DumpClearsTheKeywordManagerUnlessAnotherTextStillRuns)
{
    ParamKeyWords keyWords(nullptr);
    ASSERT_NE(keyWords.getFunctions(), nullptr);
    EXPECT_STREQ(keyWords.getFunctions()->name, "main");
    AM_ScriptMachine* outer = AM_ScriptMachine::create(&keyWords);
    // New functions go to the head of the list, in front of "main", which the manager holds from
    // the start.
    keyWords.addFunction(new AM_Symbol("outerFunction", 1));
    keyWords.addAccessor(new AMM_ObjectAccessor);
    AMM_ObjectAccessor* outerAccessor = keyWords.getAccessors();

    // A text read while the outer one runs (a nested load) releases only
    // what its own scripts made.
    AM_ScriptMachine* inner = AM_ScriptMachine::create(&keyWords);
    keyWords.addFunction(new AM_Symbol("innerFunction", 2));
    keyWords.addAccessor(new AMM_ObjectAccessor);
    // The outer machine is still active, so this dump drops innerFunction and its accessor alone,
    // and both lists start at the outer entries again.
    AM_ScriptVariables::dump(inner);
    AM_ScriptMachine::destroy(inner);
    EXPECT_EQ(keyWords.getAccessors(), outerAccessor);
    ASSERT_NE(keyWords.getFunctions(), nullptr);
    EXPECT_STREQ(keyWords.getFunctions()->name, "outerFunction");

    // A non-zero context, so that the 0 expected after the last dump proves a reset.
    keyWords.setContext(5);
    AM_ScriptVariables::dump(outer);
    AM_ScriptMachine::destroy(outer);
    EXPECT_EQ(keyWords.getAccessors(), nullptr);
    EXPECT_EQ(keyWords.getFunctions(), nullptr) << "\"main\" goes too";
    EXPECT_EQ(keyWords.getContext(), 0u);
    EXPECT_EQ(keyWords.activeMachines, 0);
}

TEST(ScriptFunctions, LongChainsAreDestroyedWithoutRecursion)
{
    ParamKeyWords keyWords(nullptr);
    // If each entry's destructor deleted the next one, 200000 entries would nest that many calls
    // and could overflow the stack. The release has to walk the chain in a loop.
    for (int k = 0; k < 200000; ++k)
    {
        keyWords.addFunction(new AM_Symbol("f", 0));
        keyWords.addAccessor(new AMM_ObjectAccessor);
    }
    keyWords.clear();
    EXPECT_EQ(keyWords.getFunctions(), nullptr);
}

} // namespace
