// The PScript machine record, its run loop and the calls of user functions
// and module methods.
#include "AudioModulesFrame/framework/AM_ScriptMachine.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_ScriptPath.h"

#include <climits>
#include <cmath>
#include <type_traits>

// Builds and frees a script machine, runs its code and carries out calls of script functions and
// module methods. run() works in chains: runChain() calls one handler after another for as long as
// each asks to go on, and run() then steps over the instruction that ended the chain.
// callFunction() is itself a handler that starts the same loop again through runBody(), so nested
// calls share the chain counter, the step budget and the halted flag with the outer run. Registers
// are shared too, which is why the caller's are saved around a body.
static_assert(std::is_trivially_copyable_v<AM_ScriptMachine>,
              "the machine record is zero-filled at creation");

namespace
{

// Takes the head by reference and leaves it null, so the owner keeps no pointer to freed records.
void freeList(AM_ScriptVariable*& head)
{
    while (head)
    {
        AM_ScriptVariable* record = head;
        head = record->next;
        AM_FREE(record);
    }
}

// The index kCodeSize is allowed because the code array has one extra entry; its null handler
// makes the answer false there.
bool hasHandler(const AM_ScriptMachine* m, int32_t index)
{
    return index >= 0 && index <= AM_ScriptMachine::kCodeSize && m->code[index].handler;
}

} // namespace

AM_ScriptMachine* AM_ScriptMachine::create(KeyWordMan* keyWords)
{
    auto* m = static_cast<AM_ScriptMachine*>(AM_MALLOC(sizeof(AM_ScriptMachine)));
    std::memset(m, 0, sizeof *m);
    m->keyWords = keyWords;
    if (keyWords)
    {
        // Read before the increment below, so that the machine does not count itself as another
        // active one.
        m->nested = keyWords->activeMachines > 0;
        ++keyWords->activeMachines;
        m->accessorMark = keyWords->getAccessors();
        m->functionMark = keyWords->getFunctions();
    }
    // Needs the zero fill above: the scope constructor is handed the machine itself.
    m->scopes = new ExpScope(m);
    m->fBase = m->floatRegisters;
    m->iBase = m->intRegisters;
    // Granted once here and not refilled by run(), so all scripts of one machine draw on the same
    // budget.
    m->stepsLeft = kStepBudget;
    return m;
}

void AM_ScriptMachine::destroy(AM_ScriptMachine* m)
{
    if (!m)
        return;
    AM_ScriptVariables& v = m->variables;
    for (int k = 0; k < AM_ScriptVariables::kArrays; ++k)
    {
        // Array slots that were not allocated are still null from the zero fill.
        if (v.floatArrays[k])
            AM_FREE(v.floatArrays[k]);
        if (v.intArrays[k])
            AM_FREE(v.intArrays[k]);
    }
    for (AM_ScriptVariable*& head : v.lists)
        freeList(head);
    freeList(v.retired);
    while (m->scopes)
    {
        ExpScope* top = m->scopes;
        m->scopes = top->next;
        delete top;
    }
    // Balances the increment in create(), on which the nested flag of later machines depends.
    if (m->keyWords)
        --m->keyWords->activeMachines;
    AM_FREE(m);
}

int32_t AM_ScriptMachine::truncate(float value)
{
    // NaN is the one value unequal to itself. It must be caught first, since both range tests
    // below are false for it and the cast would be undefined.
    if (!(value == value))
        return 0;
    // The bound is 2^31, the first float above the int range; the next lower float, 2147483520,
    // still converts exactly.
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int32_t>(value);
}

// 2.9 becomes 2.0, and 3e9 saturates to INT_MAX, which rounds to 2147483648.0 as a float.
float AM_ScriptMachine::truncateForInteger(float value)
{
    return std::isnan(value) ? value : static_cast<float>(truncate(value));
}

int32_t AM_ScriptMachine::emit(uint8_t opcode, uint8_t registerA, uint8_t registerB,
                               AM_ScriptOperand operand, uint8_t kind)
{
    // The last entry of the array is never written here, so the null handler there stays in place
    // as the stop.
    if (InstructionPointer < 0 || InstructionPointer >= kCodeSize)
        return -1;
    AM_ScriptInstruction& in = code[InstructionPointer];
    in.kind = kind;
    in.registerA = registerA;
    in.registerB = registerB;
    in.opcode = opcode;
    in.operand = operand;
    // An opcode outside the table gets no handler, and a run that reaches it stops as Missing.
    in.handler = opcode < AM_ScriptOp::kCount ? AM_scriptOpcodes()[opcode].handler : nullptr;
    return InstructionPointer++;
}

AM_ScriptMachine::Chain AM_ScriptMachine::runChain()
{
    for (;;)
    {
        if (!hasHandler(this, InstructionPointer))
            return Chain::Missing;
        // Each handler call costs one step. Once the budget is used up the count is put back to 0,
        // so a later run halts at its first instruction.
        if (--stepsLeft < 0)
        {
            stepsLeft = 0;
            AM_STD::log("stopped machine after %d instruction steps\n",
                        static_cast<int32_t>(kStepBudget));
            halt();
            return Chain::Halted;
        }
        // Cleared before each handler, so a handler that calls neither goOn() nor jumpBy() ends
        // the chain.
        chainGoesOn = false;
        code[InstructionPointer].handler(this);
        // Tested before chainGoesOn, because a halt inside a nested call must also stop the chains
        // around it.
        if (halted)
            return Chain::Halted;
        if (!chainGoesOn)
            return Chain::Ended;
    }
}

void AM_ScriptMachine::run(int32_t start, int32_t end)
{
    chainCounter = 0;
    fBase = floatRegisters;
    iBase = intRegisters;
    halted = false;
    divisionLogged = false;
    callDepth = 0;
    if (end > kCodeSize)
        end = kCodeSize;
    if (start < 0)
        start = 0;
    InstructionPointer = start;
    // start does not change in the loop, so this only keeps an empty range from running; the exits
    // are the breaks.
    while (start < end)
    {
        const Chain outcome = hasHandler(this, InstructionPointer) ? runChain() : Chain::Missing;
        if (outcome == Chain::Halted)
            break;
        if (outcome == Chain::Missing)
        {
            AM_STD::log("stopped machine after missing callback in %d\n", InstructionPointer);
            break;
        }
        // Chains of function bodies count here as well. The 100,000th chain still passes, the next
        // one stops the run.
        if (++chainCounter > kMaxChains)
        {
            AM_STD::log("stopped machine after 100000 instruction chains\n");
            break;
        }
        // end is compared only between chains, after stepping over the instruction that ended the
        // last one.
        if (++InstructionPointer >= end)
            break;
    }
    // Set after an early stop too, so that emit() appends after the existing code.
    InstructionPointer = end;
}

// ---------------------------------------------------------------- calls

namespace
{

void logAttribute(char c)
{
    AM_STD::log("ERROR: unknown ObjFunc Attribute '%c' on execution\n", c);
}

// Runs the body of a user function from its code position up to its RTS,
// on the machine's chain counter.
void runBody(AM_ScriptMachine* m, uint32_t position)
{
    m->InstructionPointer = static_cast<int32_t>(position);
    for (;;)
    {
        // Looked at before running, so a body that consists of its RTS alone returns at once.
        const int32_t at = m->InstructionPointer;
        if (hasHandler(m, at) && m->code[at].opcode == AM_ScriptOp::kRTS)
            return;
        const AM_ScriptMachine::Chain outcome =
            hasHandler(m, at) ? m->runChain() : AM_ScriptMachine::Chain::Missing;
        if (outcome == AM_ScriptMachine::Chain::Halted)
            return;
        if (outcome == AM_ScriptMachine::Chain::Missing)
        {
            AM_STD::log("returning from function after missing callback in %d\n",
                        m->InstructionPointer);
            return;
        }
        if (++m->chainCounter > AM_ScriptMachine::kMaxChains)
        {
            AM_STD::log("returning from function after 100000 instruction chains\n");
            return;
        }
        // A chain that ends on the RTS itself (a branch to the function's
        // end) ends the call too, rather than running on past the body.
        if (m->code[m->InstructionPointer].opcode == AM_ScriptOp::kRTS)
            return;
        ++m->InstructionPointer;
    }
}

} // namespace

// Registers A and B of the call are the first float and int register above the caller's live ones,
// and the arguments start there. The body leaves its result in register 0 of its type.
void AM_ScriptCalls::callFunction(AM_ScriptMachine* m)
{
    const AM_ScriptInstruction call = m->current();
    auto* symbol = static_cast<AM_Symbol*>(call.operand.asPointer());
    if (!symbol)
    {
        m->goOn();
        return;
    }
    // A recursive function shares its locals and nests native calls; the
    // depth is bounded so that a script cannot exhaust the thread's stack.
    if (m->callDepth >= AM_ScriptMachine::kMaxCallDepth)
    {
        AM_STD::log("stopped machine after %d nested function calls\n",
                    AM_ScriptMachine::kMaxCallDepth);
        m->halt();
        return;
    }
    const int32_t depth = m->callDepth++;
    const int32_t callAt = m->InstructionPointer;
    const uint32_t a = call.registerA;
    const uint32_t b = call.registerB;
    // Every live register of the caller is saved, however many there are.
    std::memcpy(m->savedFloats[depth], m->fBase, a * sizeof(float));
    std::memcpy(m->savedInts[depth], m->iBase, b * sizeof(int32_t));

    // signature[0] is the result and signature[p + 1] belongs to parameter p. With "FFI", A = 2
    // and B = 1, parameter 0 is read from f2 and parameter 1 from i1.
    const uint32_t count =
        symbol->count < AM_Symbol::kSignatureBytes ? symbol->count : AM_Symbol::kSignatureBytes - 1;
    for (uint32_t k = 0; k < count; ++k)
        if (symbol->signature[k] != 'F' && symbol->signature[k] != 'I')
            logAttribute(symbol->signature[k]);
    AM_ScriptVariables& v = m->variables;
    uint32_t nextFloat = a;
    uint32_t nextInt = b;
    for (uint32_t p = 0; p + 1 < count; ++p)
    {
        const AM_ScriptVariable* parameter = symbol->parameters[p];
        if (!parameter || parameter->slot >= AM_ScriptVariables::kScalars)
            continue;
        if (symbol->signature[p + 1] == 'F')
        {
            // The old value is kept as raw bits, so one array serves both types; a recursive call
            // would otherwise destroy its caller's parameter.
            std::memcpy(&m->savedParameters[depth][p], &v.floatValues[parameter->slot], 4);
            v.floatValues[parameter->slot] = m->f(nextFloat++);
        }
        else if (symbol->signature[p + 1] == 'I')
        {
            std::memcpy(&m->savedParameters[depth][p], &v.intValues[parameter->slot], 4);
            v.intValues[parameter->slot] = m->i(nextInt++);
        }
    }

    runBody(m, symbol->codePosition);

    // The result must move before the registers are restored. With A = 3, f0 goes to f3 and then
    // f0 to f2 get the caller's values back, leaving f3 alone.
    if (count >= 1 && symbol->signature[0] == 'F')
        m->f(a) = m->f(0);
    else if (count >= 1 && symbol->signature[0] == 'I')
        m->i(b) = m->i(0);
    else
        logAttribute(count >= 1 ? symbol->signature[0] : ' ');
    std::memcpy(m->fBase, m->savedFloats[depth], a * sizeof(float));
    std::memcpy(m->iBase, m->savedInts[depth], b * sizeof(int32_t));
    for (uint32_t p = 0; p + 1 < count; ++p)
    {
        const AM_ScriptVariable* parameter = symbol->parameters[p];
        if (!parameter || parameter->slot >= AM_ScriptVariables::kScalars)
            continue;
        if (symbol->signature[p + 1] == 'F')
            std::memcpy(&v.floatValues[parameter->slot], &m->savedParameters[depth][p], 4);
        else if (symbol->signature[p + 1] == 'I')
            std::memcpy(&v.intValues[parameter->slot], &m->savedParameters[depth][p], 4);
    }
    --m->callDepth;
    // The body moved the pointer, so it returns to the call instruction before goOn() steps past
    // it.
    m->InstructionPointer = callAt;
    if (!m->halted)
        m->goOn();
}

// Arguments are copied from the registers into the method record, and the result replaces the
// first register of its type.
void AM_ScriptCalls::callMethod(AM_ScriptMachine* m)
{
    const AM_ScriptInstruction& call = m->current();
    auto* method = static_cast<AM_AudioObjectMethod*>(call.operand.asPointer());
    if (!method)
    {
        m->goOn();
        return;
    }
    method->indices.take(m->iBase);
    uint32_t nextFloat = call.registerA;
    uint32_t nextInt = call.registerB;
    int slot = 0;
    const int32_t count = method->count < 16 ? method->count : 16;
    for (int32_t k = 1; k < count && slot < AM_AudioObjectMethod::kMaxArguments; ++k)
    {
        const char c = method->signature[k];
        // Only 'F' reads a float register. With "FFfI", A = 2 and B = 4, the arguments come from
        // f2, i4 and i5.
        if (c == 'F')
            method->arguments[slot++].f = m->f(nextFloat++);
        else if (c == 'I' || c == 'f' || c == 'i')
            method->arguments[slot++].i = m->i(nextInt++);
        else
            logAttribute(c);
    }
    const char result = method->signature[0];
    AM_STD::log("exectuting inst_objectFunc f: %d, i: %d, mode = '%c'\n",
                static_cast<int32_t>(call.registerA), static_cast<int32_t>(call.registerB), result);
    if (result == 'F')
        m->f(call.registerA) = method->invokeFloat(m);
    else if (result == 'I')
        m->i(call.registerB) = method->invokeInt(m);
    m->goOn();
}
