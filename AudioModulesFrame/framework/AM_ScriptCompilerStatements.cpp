// The PScript compiler's control statements: "if", "else", "for", "break"
// and "return", which emit their own jumps around the code of their parts.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ScriptCompiler.h"

#include <cstring>

namespace
{

using namespace AM_ScriptText;
namespace Op = AM_ScriptOp;

// Compiles control statements in one pass over the text, as relative jumps around the code of
// their parts. A forward jump is emitted with a placeholder distance, the part it skips is
// compiled by a nested call, and the distance is then written back into the code array. Distances
// count from the jump's own instruction to its target. The handlers share the machine's text
// position, line, instruction pointer and loop flag, so the order of the nested calls is the order
// of the code. An "else" relies on the flag and register that the preceding "if" left in the same
// Call.
constexpr int32_t kMaxForStep = 64; // characters of a "for" statement's third part
constexpr uint8_t kJumpKind = 16;
constexpr uint8_t kBreakKind = 25;
constexpr uint8_t kTakenKind = 7;

} // namespace

int32_t AM_ScriptCompiler::keyword(Call& call, const char* word)
{
    if (std::strcmp(word, "return") == 0)
        return returnStatement(call);
    if (std::strcmp(word, "else") == 0)
        return elseStatement(call);
    if (std::strcmp(word, "if") == 0)
        return ifStatement(call);
    // Cleared only after the "else" test above, which still needs the flag of the "if" before it.
    call.elseAllowed = false;
    if (std::strcmp(word, "for") == 0)
        return forStatement(call);
    return breakStatement(call);
}

namespace
{

// A statement keyword must start its statement (in a statement mode) and
// follow no prefix ++ or --.
int32_t placement(bool prefixStep, bool atStart, int32_t mode)
{
    if (prefixStep)
        return -45;
    if (!atStart || (mode != AM_ScriptMode::kScript && mode != AM_ScriptMode::kStatement))
        return -46;
    return 0;
}

} // namespace

void AM_ScriptCompiler::pointBranch(int32_t branch, const char* message)
{
    // A negative index means that emit() stored no instruction, so there is nothing to patch.
    if (branch < 0)
        return;
    // With the branch at 10 and the next instruction at 18, the operand becomes 8.
    const int32_t distance = m->InstructionPointer - branch;
    m->code[branch].operand = AM_ScriptOperand::ofInt(distance);
    AM_STD::log(message, distance, m->InstructionPointer);
}

int32_t AM_ScriptCompiler::headOf(const Call& call)
{
    if (const int32_t rc = placement(call.prefixStep, atStatementStart(call), call.mode))
        return rc;
    // One blank or tab may precede the parenthesis; a second one fails with -56.
    if (isBlank(here()) && ahead() == '(')
        ++m->textPosition;
    if (here() != '(')
        return -56;
    ++m->textPosition;
    return 0;
}

int32_t AM_ScriptCompiler::ifStatement(Call& call)
{
    if (const int32_t rc = headOf(call))
        return rc;
    // Type 1 asks for an integer result; the nested call reports the register that holds it.
    AM_ScriptResult condition{1, 0};
    int32_t rc = nested(AM_ScriptMode::kParenthesis, &condition);
    if (rc < 0)
        return rc;
    const uint8_t r = static_cast<uint8_t>(condition.Register);
    const int32_t branch = emit(Op::kBranchFalse, r, 0, AM_ScriptOperand::ofInt(0), kJumpKind);
    rc = nested(AM_ScriptMode::kStatement, nullptr);
    if (rc < 0)
        return rc;
    // Records that the body ran, for an "else".
    emit(Op::kLoadConstI, r, 0, AM_ScriptOperand::ofInt(1), kTakenKind);
    // Patched after the load above, so a false condition jumps over that too and its register
    // stays false for the "else" to test.
    pointBranch(branch, "if not taken branches %d ByteCodes to to %d\n");
    resetStatement(call);
    call.elseAllowed = true;
    call.ifRegister = r;
    return kGoOn;
}

int32_t AM_ScriptCompiler::elseStatement(Call& call)
{
    if (!call.elseAllowed)
        return -58;
    if (const int32_t rc = placement(call.prefixStep, atStatementStart(call), call.mode))
        return rc;
    const uint8_t r = static_cast<uint8_t>(call.ifRegister);
    // The register holds 1 if the body of the "if" ran, which skips this part; a false condition
    // falls through into it.
    const int32_t branch = emit(Op::kBranchTrue, r, 0, AM_ScriptOperand::ofInt(0), kJumpKind);
    const int32_t rc = nested(AM_ScriptMode::kStatement, nullptr);
    if (rc < 0)
        return rc;
    pointBranch(branch, "if taken branches else %d ByteCodes to to %d\n");
    resetStatement(call);
    call.elseAllowed = false;
    return kGoOn;
}

int32_t AM_ScriptCompiler::forCondition(uint8_t* conditionRegister)
{
    while (isBlank(here()) || here() == '\n' || here() == '\r')
        isBlank(here()) ? static_cast<void>(++m->textPosition) : newLine();
    if (here() == ';')
    {
        // An empty condition is true: the loop ends by "break" or the
        // chain limit, never by what a register last held.
        ++m->textPosition;
        *conditionRegister = 0;
        // The load lies inside the loop and runs again on each pass, so the body may reuse
        // register 0.
        emit(Op::kLoadConstI, 0, 0, AM_ScriptOperand::ofInt(1), kTakenKind);
        emit(Op::kEndOfLine, 0, 0, AM_ScriptOperand::ofInt(static_cast<int32_t>(m->line)),
             kJumpKind);
        return kGoOn;
    }
    AM_ScriptResult condition{1, 0};
    // Compiled as a statement, because a semicolon and not a parenthesis ends the condition.
    const int32_t rc = nested(AM_ScriptMode::kStatement, &condition);
    *conditionRegister = static_cast<uint8_t>(condition.Register);
    return rc < 0 ? rc : kGoOn;
}

int32_t AM_ScriptCompiler::forBodyAndStep()
{
    // The third part runs after the body: it is passed over now and read
    // again then, with its closing parenthesis taken as a semicolon. Its
    // line ends count on the way over, so that the body's lines and what
    // follows the loop keep their numbers.
    const int32_t stepStart = m->textPosition;
    const uint32_t stepLine = m->line;
    int32_t depth = 0;
    for (;; ++m->textPosition)
    {
        const char c = here();
        if (!c)
            return -50;
        // The closing parenthesis may stand at most 64 characters after the start of the third
        // part.
        if (m->textPosition - stepStart > kMaxForStep)
            return -60;
        // In "i = f(i))" the inner pair takes the depth to 1 and back to 0, so only the last
        // parenthesis ends the scan.
        if (c == '(')
            ++depth;
        else if (c == ')' && depth-- == 0)
            break;
        else if (c == '\n' || c == '\r')
        {
            ++m->line;
            const char n = ahead(1);
            // A two-character line end counts as one line.
            if ((c == '\n' && n == '\r') || (c == '\r' && n == '\n'))
                ++m->textPosition;
        }
    }
    const int32_t stepEnd = m->textPosition;
    ++m->textPosition;
    AM_STD::log("Starting FOR in line %d\n", static_cast<int32_t>(m->line));
    int32_t rc = nested(AM_ScriptMode::kStatement, nullptr);
    if (rc < 0)
        return rc;
    AM_STD::log("Finished FOR in line %d\n", static_cast<int32_t>(m->line));
    const int32_t afterBody = m->textPosition;
    const uint32_t lineAfterBody = m->line;
    m->textPosition = stepStart;
    m->line = stepLine;
    const int32_t savedSemicolon = m->semicolonAt;
    // The nested statement stops at this position as if a semicolon stood there; the old value
    // returns afterwards, for an enclosing loop's third part.
    m->semicolonAt = stepEnd;
    rc = nested(AM_ScriptMode::kStatement, nullptr);
    m->semicolonAt = savedSemicolon;
    // Continues behind the body, since the third part was read out of order.
    m->textPosition = afterBody;
    m->line = lineAfterBody;
    return rc < 0 ? rc : kGoOn;
}

int32_t AM_ScriptCompiler::forStatement(Call& call)
{
    if (const int32_t rc = headOf(call))
        return rc;
    // Opened before the first part, so a variable declared there belongs to the loop's scope.
    AM_ScriptMachine::enterScope(m);
    const uint8_t savedLoop = m->inLoop;
    m->inLoop = 1;
    int32_t rc = nested(AM_ScriptMode::kStatement, nullptr);
    if (rc < 0)
        return rc;
    // Taken after the first part and before the condition: the jump back repeats the condition but
    // not the initialisation.
    const int32_t loop = m->InstructionPointer;
    uint8_t r = 0;
    rc = forCondition(&r);
    if (rc < 0)
        return rc;
    const int32_t exit = emit(Op::kBranchFalse, r, 0, AM_ScriptOperand::ofInt(0), kJumpKind);
    rc = forBodyAndStep();
    if (rc < 0)
        return rc;
    // Negative distance: with the condition at 10 and this jump at 30 it is -20.
    emit(Op::kBranch, 0, 0, AM_ScriptOperand::ofInt(loop - m->InstructionPointer), kJumpKind);
    const int32_t behind = m->InstructionPointer;
    if (exit >= 0)
    {
        m->code[exit].operand = AM_ScriptOperand::ofInt(behind - exit);
        // Inner loops have already converted their own placeholders, so the ones still marked here
        // belong to this loop.
        for (int32_t i = exit + 1; i < behind; ++i)
            if (m->code[i].kind == kBreakKind)
            {
                m->code[i].kind = kJumpKind;
                m->code[i].operand = AM_ScriptOperand::ofInt(behind - i);
            }
    }
    m->inLoop = savedLoop;
    AM_ScriptMachine::leaveScope(m);
    resetStatement(call);
    return kGoOn;
}

int32_t AM_ScriptCompiler::breakStatement(Call& call)
{
    if (call.mode != AM_ScriptMode::kStatement)
        return -62;
    if (!m->inLoop)
        return -73;
    // The semicolon is only looked at; it stays in the text for the statement end.
    if (afterOneBlank(0) != ';')
        return -61;
    if (const int32_t rc = placement(call.prefixStep, atStatementStart(call), call.mode))
        return rc;
    // A placeholder that the enclosing "for" turns into its exit jump.
    emit(Op::kBranch, 0, 0, AM_ScriptOperand::ofInt(1), kBreakKind);
    return kGoOn;
}

int32_t AM_ScriptCompiler::returnStatement(Call& call)
{
    if (const int32_t rc = placement(call.prefixStep, atStatementStart(call), call.mode))
        return rc;
    if (!m->inFunctionBody)
        return -74;
    if (!m->hasFunctionResult)
        return -75;
    // A copy, so the nested call can fill in a register without changing the function's own
    // record.
    AM_ScriptResult result = m->functionResult;
    const int32_t rc = nested(AM_ScriptMode::kStatement, &result);
    if (rc < 0)
        return rc;
    // The value goes to register 0 of the result type, where the call
    // takes it from.
    if (result.Register != 0)
        emit(result.RegisterType == 1 ? Op::kMoveII : Op::kMoveFF, 0,
             static_cast<uint8_t>(result.Register), AM_ScriptOperand::ofInt(0), kJumpKind);
    emit(Op::kRTS, 0, 0, AM_ScriptOperand::ofInt(0), kJumpKind);
    resetStatement(call);
    // At the scope level of its entry, the "return" was the whole statement and the call ends;
    // deeper, inside braces, compiling goes on to the closing brace.
    if (call.mode == AM_ScriptMode::kStatement && m->scopeLevel == call.depth)
    {
        AM_STD::log("returning from Compile_Scope after RETURN(); in line %d\n",
                    static_cast<int32_t>(m->line));
        return kReturn;
    }
    return kGoOn;
}
