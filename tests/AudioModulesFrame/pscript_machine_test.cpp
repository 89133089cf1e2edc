// The PScript machine on hand-assembled code: the opcode table, the run
// loop and its limits, user function calls, arrays, the operator family
// with its edge values, and the built-in functions.
#include "ScriptRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace
{

using qxr_test::LogCapture;
using qxr_test::MachineRig;
namespace Op = AM_ScriptOp;

// A row's position in the table is its opcode, so code can index the table without a search. The
// sample is spread from row 0 to row 173, so a row inserted or dropped in between shifts the later
// ones and shows up as a wrong name or number.
TEST(ScriptOpcodes, TableRowsCarryTheirNamesKindsAndPrecedences)
{
    const AM_ScriptOpcodeRow* rows = AM_scriptOpcodes();
    const struct
    {
        int opcode;
        const char* name;
        uint32_t kind;
        // A smaller number binds tighter: multiplication has 5, addition 6, shifts 7, comparison
        // 8, the bitwise or 9, the logical or 10 and assignment 12.
        uint32_t precedence;
    } cases[] = {
        {0, "end of line", 1, 2},
        {6, "branch not equal/false", 0, 2},
        {16, "Load Obj I", 1, 3},
        {22, "Store Obj i", 2, 3},
        {24, "ix->ix(result(ix))", 1, 13},
        {28, "--i", 4, 4},
        {31, "!f", 1, 4},
        {40, "i<-f", 0, 2},
        {44, "i*f", 1, 5},
        {52, "i mod f", 1, 5},
        {55, "f+i", 1, 6},
        {64, "i << f", 1, 7},
        {92, "i != f", 1, 8},
        {102, "i | i", 1, 9},
        {110, "i || i", 1, 10},
        {120, "i : f", 1, 11},
        {122, "i ++", 4, 1},
        {127, "f = i", 2, 12},
        {144, "i /= f", 3, 12},
        {154, "i |= i", 3, 12},
        {168, "i >>= f", 3, 12},
        {172, "i callObj()", 1, 3},
        {173, "done", 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(rows[c.opcode].opcode, static_cast<uint32_t>(c.opcode));
        EXPECT_STREQ(rows[c.opcode].name, c.name) << c.opcode;
        EXPECT_EQ(rows[c.opcode].kind, c.kind) << c.name;
        EXPECT_EQ(rows[c.opcode].precedence, c.precedence) << c.name;
        EXPECT_NE(rows[c.opcode].handler, nullptr) << c.name;
    }
    EXPECT_EQ(rows[Op::kAdd].twoOperand, 1u);
    EXPECT_EQ(rows[Op::kLoadF].twoOperand, 0u);
    // Assignments move, compound assignments compute, as their operators.
    EXPECT_EQ(rows[Op::kAssign + 1].handler, rows[Op::kMoveII].handler);
    // Offset 3 in a group of four is the form with an int on the left and a float on the right.
    // The compound assignment can share the handler because the plain operator already leaves its
    // result in the left register.
    EXPECT_EQ(rows[Op::kAddAssign + 3].handler, rows[Op::kAdd + 3].handler);
    // The shared handler only steps the register and keeps no old value: 1.5 becomes 2.5 under
    // either opcode.
    EXPECT_EQ(rows[Op::kPostIncF].handler, rows[Op::kPreIncF].handler);
    // The table holds one row more than there are opcodes. This closing row has no handler, an
    // empty name and an opcode outside the real range, so a walk over the rows can stop on it.
    const AM_ScriptOpcodeRow& end = rows[Op::kCount];
    EXPECT_EQ(end.opcode, 0xFFFFFFFFu);
    EXPECT_EQ(end.handler, nullptr);
    EXPECT_STREQ(end.name, "");
}

// A chain is the run of instructions up to an end-of-line. The store to x belongs to a chain that
// finished before the loop began, so its 2.0 must survive the forced stop.
TEST(ScriptMachine, AnEndlessLoopStopsAfter100000ChainsWithEarlierStatementsDone)
{
    MachineRig rig;
    AM_ScriptVariable* x = rig.declare("x", AM_ScriptType::kFloat);
    rig.addFloat(Op::kLoadConstF, 0, 2.0f);
    rig.addInt(Op::kStoreF, 0, static_cast<int32_t>(x->slot));
    rig.addInt(Op::kEndOfLine, 0, 1);
    rig.addInt(Op::kEndOfLine, 0, 2);
    // Branch operands count from the branch itself: -1 at index 4 leads to the end-of-line at
    // index 3, after which the next chain starts at the branch again. Each round is therefore a
    // short chain of its own, and the limit on chains is reached long before the far larger limit
    // on steps.
    rig.addInt(Op::kBranch, 0, -1);
    LogCapture log;
    rig.run();
    EXPECT_TRUE(log.contains("stopped machine after 100000 instruction chains\n"));
    EXPECT_EQ(rig.floatOf(x), 2.0f);
    EXPECT_EQ(rig.machine->InstructionPointer, 5) << "the run ends at the end of the code";
}

TEST(ScriptMachine, AMissingHandlerStopsTheRun)
{
    MachineRig rig;
    AM_ScriptVariable* n = rig.declare("n", AM_ScriptType::kInt);
    rig.addInt(Op::kEndOfLine, 0, 1);
    // The hole is instruction 1, right behind a finished statement. Its handler is cleared only
    // after the instruction was added, since adding one fills the handler in.
    const int32_t hole = rig.addInt(Op::kLoadConstI, 0, 5);
    rig.machine->code[hole].handler = nullptr;
    rig.addInt(Op::kStoreI, 0, static_cast<int32_t>(n->slot));
    rig.addInt(Op::kEndOfLine, 0, 2);
    LogCapture log;
    rig.run();
    EXPECT_TRUE(log.contains("stopped machine after missing callback in 1\n"));
    // The store at index 2 was never reached, so n keeps its initial 0. The pointer below is 4,
    // the number of instructions, because a forced stop also leaves it at the end of the code.
    EXPECT_EQ(rig.intOf(n), 0);
    EXPECT_EQ(rig.machine->InstructionPointer, 4);
}

TEST(ScriptMachine, AChainWithoutAnEndStopsAtTheStepBudget)
{
    MachineRig rig;
    // At index 0 this jump leads back to itself, so the chain never comes to an end-of-line and
    // the chain limit cannot help. Only the count of single steps ends such a run.
    rig.addInt(Op::kJump, 0, 0);
    // A small remainder keeps the test short. The logged text names the full budget of 20000000
    // all the same, not the 1000 set here.
    rig.machine->stepsLeft = 1000;
    LogCapture log;
    rig.run();
    EXPECT_TRUE(log.contains("stopped machine after 20000000 instruction steps\n"));
    EXPECT_EQ(rig.machine->InstructionPointer, 1);
    // A jump out of the code lands on no handler.
    MachineRig far;
    // INT_MAX is the largest target an operand can hold. The run must end without fetching an
    // instruction from there, and the pointer still comes out as 1, the length of this code.
    far.addInt(Op::kJump, 0, INT_MAX);
    far.run();
    EXPECT_EQ(far.machine->InstructionPointer, 1);
}

// A user function "two" that clobbers the first float registers and
// returns 2.0; the caller's code follows it.
void addTwo(MachineRig& rig, int clobbered)
{
    // The first letter of a signature is the result type, and the letters behind it are the
    // parameters, so "F" takes nothing and returns a float. Instructions added from here to
    // endFunction form the body.
    rig.beginFunction("two", "F");
    for (int r = 0; r < clobbered; ++r)
        rig.addFloat(Op::kLoadConstF, static_cast<uint8_t>(r), -1.0f);
    // This load must follow the loop, which has just put -1 into register 0. The call takes its
    // result from register 0 of the result type.
    rig.addFloat(Op::kLoadConstF, 0, 2.0f);
    rig.addInt(Op::kEndOfLine, 0, 1);
    rig.endFunction();
}

// With all registers kept the sum is 1.5 + 2 + 4 = 7.5. If only the first 32 came back, f99 would
// still hold the callee's -1 and the sum would be 2.5.
TEST(ScriptMachine, AUserFunctionCallKeepsTheCallersRegisters)
{
    MachineRig rig;
    AM_ScriptVariable* sum = rig.declare("sum", AM_ScriptType::kFloat);
    addTwo(rig, 100);
    const AM_ScriptFunctionRow row = *rig.keyWords.findFunction("two");
    // f0 = 1.5; f99 = 4; f100 = two(); f0 = f0 + f100 + f99.
    rig.addFloat(Op::kLoadConstF, 0, 1.5f);
    rig.addFloat(Op::kLoadConstF, 99, 4.0f);
    // Register 100 receives the result. It lies just above the clobbered range f0 to f99, so the
    // caller's values and the result do not overlap.
    rig.addCall(row, 100, 0);
    rig.add(Op::kAdd, 0, 100);
    rig.add(Op::kAdd, 0, 99);
    rig.addInt(Op::kStoreF, 0, static_cast<int32_t>(sum->slot));
    rig.addInt(Op::kEndOfLine, 0, 2);
    rig.run();
    EXPECT_EQ(rig.floatOf(sum), 7.5f) << "all 100 live registers come back, not only 32";
}

// Parameters are ordinary variables that the call overwrites and later puts back. Inside the call
// p is 2.5 and q is 4, so the product is 10. Afterwards both must hold the 8 and 9 they had
// before, values chosen apart from the arguments so that a missing restore is visible.
TEST(ScriptMachine, ParametersAreSetForTheCallAndRestoredAfterIt)
{
    MachineRig rig;
    AM_ScriptVariable* p = rig.declare("p", AM_ScriptType::kFloat);
    AM_ScriptVariable* q = rig.declare("q", AM_ScriptType::kInt);
    AM_ScriptVariable* seen = rig.declare("seen", AM_ScriptType::kFloat);
    AM_Symbol* symbol = rig.beginFunction("mix", "IFI");
    symbol->parameters[0] = p;
    symbol->parameters[1] = q;
    // return p * q, also kept in "seen".
    rig.addInt(Op::kLoadF, 0, static_cast<int32_t>(p->slot));
    rig.addInt(Op::kLoadI, 0, static_cast<int32_t>(q->slot));
    // Offset 2 is the form with a float on the left and an int on the right: f0 becomes f0 * i0,
    // and both operands can use number 0 because the float and int registers are separate sets.
    rig.add(Op::kMul + 2, 0, 0);
    rig.addInt(Op::kStoreF, 0, static_cast<int32_t>(seen->slot));
    // The signature "IFI" promises an int, so the product has to be moved from f0 to i0 before the
    // body ends.
    rig.add(Op::kMoveIF, 0, 0);
    rig.addInt(Op::kEndOfLine, 0, 1);
    rig.endFunction();
    rig.floatOf(p) = 8.0f;
    rig.intOf(q) = 9;
    rig.addFloat(Op::kLoadConstF, 3, 2.5f);
    rig.addInt(Op::kLoadConstI, 4, 4);
    // Float arguments are read from f3 onwards and int arguments from i4 onwards. As the result is
    // an int, it replaces the argument in i4.
    rig.addCall(*rig.keyWords.findFunction("mix"), 3, 4);
    rig.addInt(Op::kEndOfLine, 0, 2);
    rig.run();
    EXPECT_EQ(rig.floatOf(seen), 10.0f);
    EXPECT_EQ(rig.machine->i(4), 10) << "an int result lands in int register B";
    EXPECT_EQ(rig.floatOf(p), 8.0f);
    EXPECT_EQ(rig.intOf(q), 9);
}

TEST(ScriptMachine, ABranchToTheFunctionsEndEndsTheCall)
{
    MachineRig rig;
    AM_ScriptVariable* after = rig.declare("after", AM_ScriptType::kInt);
    rig.beginFunction("early", "I");
    // Counted from the branch, 2 skips the end-of-line and lands on the first position behind the
    // body. The call has to end there although no end-of-line of the function was executed.
    rig.addInt(Op::kBranch, 0, 2);
    rig.addInt(Op::kEndOfLine, 0, 1);
    rig.endFunction();
    rig.addCall(*rig.keyWords.findFunction("early"), 0, 0);
    rig.addInt(Op::kEndOfLine, 0, 2);
    // Code behind the call that the function must not run on into.
    rig.addInt(Op::kLoadConstI, 0, 1);
    // Register 7 starts at 0 and gains 1 each time this statement runs, so a second pass through
    // it would store 2. A plain store of a constant could not show the difference.
    rig.add(Op::kAdd + 1, 7, 0);
    rig.addInt(Op::kStoreI, 7, static_cast<int32_t>(after->slot));
    rig.addInt(Op::kEndOfLine, 0, 3);
    rig.run();
    EXPECT_EQ(rig.intOf(after), 1) << "the statement behind the call ran once";
}

TEST(ScriptMachine, RecursionStopsTheRunAt64NestedCalls)
{
    MachineRig rig;
    AM_ScriptVariable* depth = rig.declare("depth", AM_ScriptType::kInt);
    AM_ScriptVariable* done = rig.declare("done", AM_ScriptType::kInt);
    rig.beginFunction("deeper", "I");
    // The function can already be looked up while its body is still open, which is what lets the
    // body contain a call to itself.
    const AM_ScriptFunctionRow row = *rig.keyWords.findFunction("deeper");
    // The count is kept in a variable and not in a register, because a call restores the caller's
    // registers when it returns and the increments would be lost.
    rig.addInt(Op::kLoadI, 0, static_cast<int32_t>(depth->slot));
    rig.add(Op::kPreIncF + 1, 0);
    rig.addInt(Op::kStoreI, 0, static_cast<int32_t>(depth->slot));
    rig.addCall(row, 0, 0);
    rig.addInt(Op::kEndOfLine, 0, 1);
    rig.endFunction();
    rig.addCall(row, 0, 0);
    rig.addInt(Op::kLoadConstI, 0, 1);
    rig.addInt(Op::kStoreI, 0, static_cast<int32_t>(done->slot));
    rig.addInt(Op::kEndOfLine, 0, 2);
    LogCapture log;
    rig.run();
    EXPECT_TRUE(log.contains("stopped machine after 64 nested function calls\n"));
    EXPECT_EQ(rig.intOf(depth), 64);
    EXPECT_EQ(rig.intOf(done), 0) << "the whole run stops";
    // Every abandoned call has been unwound, so a later run begins at depth 0 and not with its
    // allowance used up.
    EXPECT_EQ(rig.machine->callDepth, 0);
}

TEST(ScriptMachine, ArrayAccessOutsideTheArrayReadsZeroAndWritesNothing)
{
    MachineRig rig;
    AM_ScriptVariable* a = rig.declare("a", AM_ScriptType::kFloat, 4);
    AM_ScriptVariable* got = rig.declare("got", AM_ScriptType::kFloat);
    float* elements = rig.machine->variables.floatArrays[a->slot];
    for (int k = 0; k < 4; ++k)
        elements[k] = static_cast<float>(k + 1);
    const int32_t slot = static_cast<int32_t>(a->slot);
    // Four elements allow the indices 0 to 3. The values tried are one far past the end, one
    // before the start and 4, the first position that no longer exists.
    for (int32_t index : {10, -1, 4})
    {
        rig.addInt(Op::kLoadConstI, 1, index);
        rig.addFloat(Op::kLoadConstF, 0, 9.0f);
        // For array access A names the value register, B the int register that holds the index,
        // and the operand is the array's slot.
        rig.add(Op::kStoreFArray, 0, 1, AM_ScriptOperand::ofInt(slot));
        rig.add(Op::kLoadFArray, 2, 1, AM_ScriptOperand::ofInt(slot));
        rig.addInt(Op::kStoreF, 2, static_cast<int32_t>(got->slot));
        rig.addInt(Op::kEndOfLine, 0, 1);
        // The 5 makes the check meaningful: got must be overwritten with 0 by the load, not merely
        // left alone. The code grows with each round, and the newest statement is the last to
        // write got.
        rig.floatOf(got) = 5.0f;
        rig.run();
        EXPECT_EQ(rig.floatOf(got), 0.0f) << index;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(elements[k], static_cast<float>(k + 1)) << index;
    }
    // Index 3 is the last valid one, and reading its 4.0 proves that the bound is not one too
    // strict.
    rig.addInt(Op::kLoadConstI, 1, 3);
    rig.add(Op::kLoadFArray, 2, 1, AM_ScriptOperand::ofInt(slot));
    rig.addInt(Op::kStoreF, 2, static_cast<int32_t>(got->slot));
    rig.addInt(Op::kEndOfLine, 0, 1);
    rig.run();
    EXPECT_EQ(rig.floatOf(got), 4.0f);
}

// One two-operand operator applied to register 0 (left) and register 1
// (right).
struct OperatorCase
{
    // The base opcode of an operator plus 0 to 3 for the types of its operands.
    int opcode;
    // A double holds every 32-bit int and every float exactly, so one table can serve all four
    // operand forms.
    double left;
    double right;
    double expected;
};

// The operands go straight into the registers before the run, which relies on the run not clearing
// them. The result is read from the left register, in the left operand's type, also for
// comparisons.
double runOperator(const OperatorCase& c)
{
    MachineRig rig;
    // Groups of four from opcode 41: f f, i i, f i, i f.
    const int variant = (c.opcode - Op::kMul) % 4;
    // For example, opcode 44, "i*f", gives (44 - 41) % 4 = 3: int on the left, float on the right.
    // Opcode 55, "f+i", gives 14 % 4 = 2, the reverse. This holds only while the operators lie in
    // unbroken groups of four.
    const bool leftFloat = variant == 0 || variant == 2;
    const bool rightFloat = variant == 0 || variant == 3;
    if (leftFloat)
        rig.machine->f(0) = static_cast<float>(c.left);
    else
        rig.machine->i(0) = static_cast<int32_t>(c.left);
    if (rightFloat)
        rig.machine->f(1) = static_cast<float>(c.right);
    else
        rig.machine->i(1) = static_cast<int32_t>(c.right);
    rig.add(static_cast<uint8_t>(c.opcode), 0, 1);
    rig.addInt(Op::kEndOfLine, 0, 1);
    rig.run();
    return leftFloat ? static_cast<double>(rig.machine->f(0)) : rig.machine->i(0);
}

// Int arithmetic wraps at 32 bits: 2147483647 + 1 gives -2147483648, and 65536 * 65536 gives 0.
// Division and remainder give 0 for a zero divisor and for -2147483648 by -1, both of which would
// be undefined in plain C++. Otherwise they round toward zero, so -7 / 2 is -3 with remainder -1.
TEST(ScriptMachine, OperatorsByVariantWithTheirEdgeValues)
{
    // NaN is unequal to itself and less than nothing, counts as true in a logical and, and becomes
    // 0 when assigned to an int.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With an int on the left, a float on the right is cut to an int first: 7 / 0.5 divides by 0
    // and gives 0, not 14. Values too large for an int stop at 2147483647. Shift counts use their
    // low five bits, so 33 shifts by 1, and 1e20 becomes 2147483647 and shifts by 31. Even an int
    // assigned to an int passes through float, which turns 16777217 into 16777216.
    const OperatorCase cases[] = {
        {Op::kOr + 1, 5, 3, 7},
        {Op::kAdd + 1, 2147483647.0, 1, -2147483648.0},
        {Op::kMul + 1, 65536, 65536, 0},
        {Op::kSub + 1, -2147483648.0, 1, 2147483647.0},
        {Op::kAdd, 1.5, 2.25, 3.75},
        {Op::kAdd + 3, 1, 0.5, 1},
        {Op::kAdd + 2, 0.5, 1, 1.5},
        {Op::kDiv + 1, -7, 2, -3},
        {Op::kDiv + 1, 7, 0, 0},
        {Op::kDiv + 1, -2147483648.0, -1, 0},
        {Op::kDiv + 3, 7, 0.5, 0},
        {Op::kMod + 1, -7, 2, -1},
        {Op::kMod + 1, 7, 0, 0},
        {Op::kMod + 1, -2147483648.0, -1, 0},
        {Op::kMod, -7.5, 2, -1},
        {Op::kShiftLeft + 1, 1, 33, 2},
        {Op::kShiftRight + 1, -8, 1, -4},
        {Op::kShiftLeft, 1.9, 3.7, 8},
        {Op::kShiftLeft + 3, 1, 1e20, -2147483648.0},
        {Op::kLess, 1, 2, 1},
        {Op::kLess, nan, 2, 0},
        {Op::kNotEqual, nan, nan, 1},
        {Op::kEqual + 3, 2, 2.9, 1},
        {Op::kGreaterEqual + 2, 2.5, 2, 1},
        {Op::kAnd + 1, 12, 10, 8},
        {Op::kXor, 6.9, 3.2, 5},
        {Op::kLogicalAnd, nan, 1, 1},
        {Op::kLogicalAnd + 3, 1, 0.5, 0},
        {Op::kLogicalOr + 1, 0, 0, 0},
        {Op::kAssign + 3, 0, 1e20, 2147483647.0},
        {Op::kAssign + 3, 0, nan, 0},
        {Op::kAssign + 3, 0, -2.9, -2},
        {Op::kAssign + 1, 0, 16777217, 16777216},
        {Op::kAssign + 2, 0, -3, -3},
        {Op::kDivAssign + 1, 9, 0, 0},
    };
    for (const OperatorCase& c : cases)
    {
        const double got = runOperator(c);
        EXPECT_EQ(got, c.expected)
            << AM_scriptOpcodes()[c.opcode].name << " of " << c.left << " and " << c.right;
    }
}

// Division and remainder share one report per run. The division at index 0 comes first and uses it
// up, so the remainder at index 1 still yields 0 but logs nothing.
TEST(ScriptMachine, IntegerDivisionByZeroIsLoggedOncePerRun)
{
    MachineRig rig;
    rig.machine->i(1) = 0;
    rig.add(Op::kDiv + 1, 0, 1);
    rig.add(Op::kMod + 1, 0, 1);
    rig.addInt(Op::kEndOfLine, 0, 1);
    LogCapture log;
    rig.run();
    EXPECT_TRUE(log.contains("ERROR: integer division by zero in instruction 0, result 0\n"));
    EXPECT_FALSE(log.contains("remainder by zero")) << "one line per run";
}

// One unary operator or step on register 0.
TEST(ScriptMachine, UnaryOperatorsAndMoves)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The int forms wrap: negating -2147483648 leaves it unchanged, and stepping it down gives
    // 2147483647. The complement of a float works on its integer part, so 2.9 is cut to 2 and
    // gives -3.
    const struct
    {
        int opcode;
        bool isFloat;
        double value;
        double expected;
    } cases[] = {
        {Op::kNotF, true, 2.5, 1},
        {Op::kNotF, true, 0, 0},
        {Op::kNotF, true, nan, 1},
        {Op::kNotF + 1, false, 0, 1},
        {Op::kNotF + 1, false, 7, 0},
        {Op::kNegF, true, 2, -2},
        {Op::kNegF + 1, false, -2147483648.0, -2147483648.0},
        {Op::kComplementF, true, 2.9, -3},
        {Op::kComplementF + 1, false, 0, -1},
        {Op::kPreIncF, true, 1.5, 2.5},
        {Op::kPreDecF + 1, false, -2147483648.0, 2147483647.0},
        {Op::kPostIncF + 1, false, 3, 4},
    };
    for (const auto& c : cases)
    {
        MachineRig rig;
        if (c.isFloat)
            rig.machine->f(0) = static_cast<float>(c.value);
        else
            rig.machine->i(0) = static_cast<int32_t>(c.value);
        rig.add(static_cast<uint8_t>(c.opcode), 0, 0);
        rig.addInt(Op::kEndOfLine, 0, 1);
        rig.run();
        const double got = c.isFloat ? static_cast<double>(rig.machine->f(0)) : rig.machine->i(0);
        EXPECT_EQ(got, c.expected) << AM_scriptOpcodes()[c.opcode].name << " of " << c.value;
    }
    // A negated NaN keeps being NaN, with the sign bit flipped.
    MachineRig rig;
    rig.machine->f(0) = std::numeric_limits<float>::quiet_NaN();
    rig.add(Op::kNegF, 0, 0);
    rig.addInt(Op::kEndOfLine, 0, 1);
    rig.run();
    // NaN compares unequal to everything, itself included, so the sign bit is the only thing an
    // ordinary check can look at here.
    EXPECT_TRUE(std::signbit(rig.machine->f(0)));
}

TEST(ScriptMachine, BranchesTestIntRegisterA)
{
    for (int32_t condition : {0, 1, -5})
    {
        MachineRig rig;
        AM_ScriptVariable* taken = rig.declare("taken", AM_ScriptType::kInt);
        rig.machine->i(3) = condition;
        // The test register is i3, and the offset 3 leads from index 0 to the end-of-line at index
        // 3, past the load and the store.
        rig.addInt(Op::kBranchTrue, 3, 3);
        rig.addInt(Op::kLoadConstI, 0, 1);
        rig.addInt(Op::kStoreI, 0, static_cast<int32_t>(taken->slot));
        rig.addInt(Op::kEndOfLine, 0, 1);
        rig.run();
        // The variable is set on the path that falls through: it is 1 when the condition was 0 and
        // the branch did not jump. Any other value jumps, negative ones included.
        EXPECT_EQ(rig.intOf(taken), condition == 0 ? 1 : 0) << condition;
    }
}

// A built-in applied to float registers 0, 1, 2.
float callBuiltin(const char* name, float x, float y = 0.0f)
{
    MachineRig rig;
    rig.machine->f(0) = x;
    rig.machine->f(1) = y;
    // Arguments are read from f0 onwards and the result comes back in f0. Functions with one
    // argument leave y unread.
    rig.addCall(rig.builtin(name), 0, 0);
    rig.addInt(Op::kEndOfLine, 0, 1);
    rig.run();
    return rig.machine->f(0);
}

// The two-argument clamp limits x to the range from -y to y, so -5 with 2 gives -2. The square
// root of a negative number is 0 and not NaN, and rand with equal bounds returns that bound.
TEST(ScriptBuiltins, SignaturesAndResults)
{
    const struct
    {
        const char* name;
        const char* signature;
        float x;
        float y;
        float expected;
    } cases[] = {
        {"abs", "FF", -2.5f, 0, 2.5f}, {"clamp", "FFF", 5, 2, 2}, {"clamp", "FFF", -5, 2, -2},
        {"clamp", "FFF", 1, 2, 1},     {"max", "FFF", 1, 2, 2},   {"min", "FFF", 1, 2, 1},
        {"sqrt", "FF", -4, 0, 0},      {"sqrt", "FF", 9, 0, 3},   {"pow", "FFF", 3, 2, 9},
        {"pow2", "FF", 3, 0, 8},       {"log2", "FF", 8, 0, 3},   {"log10", "FF", 1000, 0, 3},
        {"ln", "FF", 1, 0, 0},         {"sin", "FF", 0, 0, 0},    {"cos", "FF", 0, 0, 1},
        {"tan", "FF", 0, 0, 0},        {"tanh", "FF", 0, 0, 0},   {"atan", "FF", 0, 0, 0},
        {"rand", "FFF", 3, 3, 3},
    };
    for (const auto& c : cases)
    {
        MachineRig rig;
        const AM_ScriptFunctionRow& row = rig.builtin(c.name);
        EXPECT_STREQ(row.signature, c.signature) << c.name;
        // The count includes the letter for the result, so "FFF" has 3 although the function takes
        // two arguments.
        EXPECT_EQ(row.count, std::strlen(c.signature)) << c.name;
        EXPECT_NEAR(callBuiltin(c.name, c.x, c.y), c.expected, 1e-5f) << c.name;
    }
    // The upper bound is exclusive. The draws are not seeded, so only the range can be checked and
    // not the values.
    for (int k = 0; k < 100; ++k)
    {
        const float r = callBuiltin("rand", -1.0f, 1.0f);
        EXPECT_GE(r, -1.0f);
        EXPECT_LT(r, 1.0f);
    }
}

TEST(ScriptBuiltins, ParamTestLogsFloatsAndIntsFromTheirOwnRegisters)
{
    MachineRig rig;
    AM_ScriptMachine& m = *rig.machine;
    m.f(2) = 1.5f;
    m.f(3) = 2.5f;
    m.f(4) = 3.5f;
    m.i(6) = 7;
    m.i(7) = 8;
    m.i(8) = 9;
    rig.addCall(rig.builtin("paramTest"), 2, 6);
    rig.addInt(Op::kEndOfLine, 0, 1);
    LogCapture log;
    rig.run();
    // Each type counts through its own registers in the order of the parameters: the floats come
    // from f2, f3 and f4, the ints from i6, i7 and i8, however the two are mixed in the list.
    EXPECT_TRUE(log.contains("paramTest( 1.50, 7, 2.50, 8, 9, 3.50 )\n"));
    EXPECT_EQ(m.f(2), 1.5f);
}

TEST(ScriptBuiltins, TheProcessNoiseGeneratorStepsAsTheVoiceNoiseDoes)
{
    // The process-wide generator has moved on already in this process; its
    // steps from any state are those of AM_NoiseGenerator.
    AM_NoiseGenerator reference;
    // From state 0 the step gives 0x333F69F2. Its low 23 bits become the fraction of a float whose
    // exponent is that of 1.0, here 0x3FBF69F2 or about 1.495. Every such value lies from 1 up to,
    // but not including, 2. Comparing the bits avoids any rounding.
    EXPECT_EQ(std::bit_cast<uint32_t>(reference.next()),
              (((0u ^ 0x8C52Fu) + 0x3336A4C3u) & 0x7FFFFFu) | 0x3F800000u);
    // Earlier calls decide where the shared generator stands, so only the range from 0 to below 1
    // can be checked.
    const float u = AM_processNoise();
    EXPECT_GE(u, 0.0f);
    EXPECT_LT(u, 1.0f);
}

} // namespace
