// PScript code generation: the PreCode entries of one statement or
// sub-expression become machine instructions. Every operand is loaded into
// a register of its own; an operator leaves its result in the left
// operand's register, and the left operand's type is the result's type.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ScriptMachine.h"

namespace
{

namespace Pre = AM_ScriptPre;
namespace Op = AM_ScriptOp;
using M = AM_ScriptMachine;

// An opcode at or past kCount gets the table's row at index kCount, so op values that are not
// machine instructions can still be asked for a precedence and a kind. The table must therefore
// hold kCount + 1 rows.
const AM_ScriptOpcodeRow& rowOf(uint32_t opcode)
{
    return AM_scriptOpcodes()[opcode < Op::kCount ? opcode : static_cast<uint32_t>(Op::kCount)];
}

// The number ranks how tightly the entry's operator binds, the lowest first. The passes below pick
// their entries by it: 4 marks a prefix, 1 a postfix step, 5 to 12 the two-operand levels.
uint32_t precedenceOf(const AM_ScriptPreCode& e)
{
    return rowOf(e.op).precedence;
}

// Even type numbers are float and odd ones int. The emitting code relies on the same parity:
// adding (type & 1) to a float opcode gives its int twin, so a new type must keep this pairing.
bool isFloat(uint8_t type)
{
    return (type & 1) == 0;
}

// Valid only for entries whose value holds a variable pointer; the value of a constant or an
// object entry means something else.
const AM_ScriptVariable* variableOf(const AM_ScriptPreCode& e)
{
    return static_cast<const AM_ScriptVariable*>(e.value.asPointer());
}

// An entry without a variable addresses slot 0.
AM_ScriptOperand slotOf(const AM_ScriptPreCode& e)
{
    const AM_ScriptVariable* v = variableOf(e);
    return AM_ScriptOperand::ofInt(v ? static_cast<int32_t>(v->slot) : 0);
}

const char* nameOf(const AM_ScriptPreCode& e)
{
    const AM_ScriptVariable* v = variableOf(e);
    return v ? v->name : "";
}

// Takes the next float register by moving the counter on. Float and int registers are numbered
// separately, so float 2 and int 2 are different registers. writeCode winds both counters back
// once the statement's operators are emitted.
uint8_t nextFloat(M* m)
{
    return static_cast<uint8_t>(m->f_ix++);
}

uint8_t nextInt(M* m)
{
    return static_cast<uint8_t>(m->i_ix++);
}

// Emits one instruction; a full code array is noted for the compiler.
int32_t put(M* m, uint32_t opcode, uint8_t a, uint8_t b, AM_ScriptOperand operand, uint8_t kind)
{
    // A negative index means that nothing was emitted. It is passed on, so a caller that wants to
    // change the instruction afterwards, as foldPrefix does, must test it first.
    const int32_t at = m->emit(static_cast<uint8_t>(opcode), a, b, operand, kind);
    if (at < 0)
        m->codeFull = true;
    return at;
}

// Stores the entry's register into its variable, element or object.
void store(M* m, const AM_ScriptPreCode& e)
{
    switch (e.type)
    {
        case Pre::kFloatVariable:
        case Pre::kIntVariable:
            put(m, Op::kStoreF + (e.type & 1), e.reg, e.indexRegister, slotOf(e), e.type);
            break;
        case Pre::kFloatElement:
        case Pre::kIntElement:
            put(m, Op::kStoreFArray + (e.type & 1), e.reg, e.indexRegister, slotOf(e), e.type);
            break;
        // An object is addressed by the entry's own value, not by a variable slot.
        case Pre::kFloatObject:
        case Pre::kIntObject:
            put(m, Op::kStoreObjF + (e.type & 1), e.reg, e.indexRegister, e.value, e.type);
            break;
        case Pre::kFloatResult:
        case Pre::kIntResult:
            AM_STD::log("WARNING: Can't store a Result Code\n");
            break;
        // Constants and the other types have no storage to write back to, so nothing is emitted
        // for them.
        default:
            break;
    }
}

// Loads entry i into the next register of its type; returns the load's
// index, or -1 when nothing was loaded.
int32_t load(M* m, int32_t i)
{
    AM_ScriptPreCode& e = m->PreCode[i];
    // The index the load will get, read before put moves the pointer on; it serves the log lines
    // only.
    const int32_t at = m->InstructionPointer;
    switch (e.type)
    {
        case Pre::kFloatVariable:
            e.reg = nextFloat(m);
            AM_STD::log("> %d: Loading float %s -> %d\n", at, nameOf(e), e.reg);
            return put(m, Op::kLoadF, e.reg, 0, slotOf(e), e.type);
        case Pre::kIntVariable:
            e.reg = nextInt(m);
            AM_STD::log("Must be hier?");
            AM_STD::log("i = %d InstructionPointer = %d", i, at);
            return put(m, Op::kLoadI, e.reg, 0, slotOf(e), e.type);
        case Pre::kFloatElement:
            e.reg = nextFloat(m);
            AM_STD::log("Was it hier?");
            AM_STD::log("> %d: Loading float %s[] %d -> %d\n", at, nameOf(e), e.indexRegister,
                        e.reg);
            return put(m, Op::kLoadFArray, e.reg, e.indexRegister, slotOf(e), e.type);
        case Pre::kIntElement:
            e.reg = nextInt(m);
            AM_STD::log("> %d: Loading int %s[] %d -> %d\n", at, nameOf(e), e.indexRegister, e.reg);
            return put(m, Op::kLoadIArray, e.reg, e.indexRegister, slotOf(e), e.type);
        // An array named without an index loads its slot number as an int constant, even when its
        // elements are floats. The register then identifies the array and holds none of its
        // elements.
        case Pre::kFloatArray:
        case Pre::kIntArray:
            e.reg = nextInt(m);
            return put(m, Op::kLoadConstI, e.reg, 0, slotOf(e), e.type);
        case Pre::kFloatConstant:
            e.reg = nextFloat(m);
            AM_STD::log("> %d: Loading %.2f -> %d\n", at, e.value.asFloat(), e.reg);
            return put(m, Op::kLoadConstF, e.reg, 0, e.value, e.type);
        case Pre::kIntConstant:
            e.reg = nextInt(m);
            AM_STD::log("> %d: Loading %d -> %d\n", at, e.value.asInt(), e.reg);
            return put(m, Op::kLoadConstI, e.reg, 0, e.value, e.type);
        case Pre::kFloatObject:
            e.reg = nextFloat(m);
            AM_STD::log("> %d: Loading Object -> f %d\n", at, e.reg);
            return put(m, Op::kLoadObjF, e.reg, e.indexRegister, e.value, e.type);
        case Pre::kIntObject:
            e.reg = nextInt(m);
            AM_STD::log("> %d: Loading Object -> i %d\n", at, e.reg);
            return put(m, Op::kLoadObjI, e.reg, e.indexRegister, e.value, e.type);
        // No register is taken here, so e.reg keeps whatever it held before.
        default:
            AM_STD::log("BUG: Can't load specified type %d\n", e.type);
            return -1;
    }
}

// Types with storage behind them, for which a step (++ or --) has to be written back. The first
// test is a range over the type numbers, so renumbering the types changes its outcome.
bool steppable(uint8_t type)
{
    return type <= Pre::kIntElement || type == Pre::kFloatObject || type == Pre::kIntObject;
}

// A prefix operator folded into the constant its load carries.
void foldPrefix(M* m, uint8_t op, const AM_ScriptPreCode& e, int32_t loadAt)
{
    // The load was not emitted, so there is no operand to rewrite.
    if (loadAt < 0)
        return;
    // Only the operand inside the emitted load changes; the entry keeps the constant as written.
    // Several prefixes can therefore fold one after another, each reading what the one before it
    // left: ~ and then - on 5 gives -6 and then 6, with no further instruction.
    AM_ScriptOperand& operand = m->code[loadAt].operand;
    if (e.type == Pre::kFloatConstant)
    {
        float v = operand.asFloat();
        v = op == Op::kPreIncF   ? v + 1.0f
            : op == Op::kPreDecF ? v - 1.0f
            : op == Op::kNegF    ? -v
            : op == Op::kNotF    ? (v != 0.0f ? 1.0f : 0.0f)
                                 : static_cast<float>(~M::truncate(v));
        operand = AM_ScriptOperand::ofFloat(v);
        return;
    }
    // Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined:
    // 2147483647 + 1 becomes -2147483648, and negating -2147483648 gives the same value back. The
    // comparisons use the float opcodes for ints too, since a prefix entry keeps that form until
    // (type & 1) is added on emission.
    const uint32_t v = static_cast<uint32_t>(operand.asInt());
    const uint32_t folded = op == Op::kPreIncF   ? v + 1u
                            : op == Op::kPreDecF ? v - 1u
                            : op == Op::kNegF    ? 0u - v
                            : op == Op::kNotF    ? (v == 0 ? 1u : 0u)
                                                 : ~v;
    operand = AM_ScriptOperand::ofInt(static_cast<int32_t>(folded));
}

// Applies the prefix entries directly before entry i, nearest first.
void applyPrefixes(M* m, int32_t start, int32_t i, int32_t loadAt)
{
    const AM_ScriptPreCode& e = m->PreCode[i];
    // Walking backwards makes the prefix next to the operand act first, as in - ~ x, where ~ runs
    // before the minus. The walk ends at the first entry that is no prefix, so an earlier
    // operand's prefixes stay untouched.
    for (int32_t j = i - 1; j >= start && precedenceOf(m->PreCode[j]) == 4; --j)
    {
        AM_ScriptPreCode& prefix = m->PreCode[j];
        AM_STD::log("found Prefix\n");
        AM_STD::log("Prefixing!\n");
        if (e.type == Pre::kFloatConstant || e.type == Pre::kIntConstant)
            foldPrefix(m, prefix.op, e, loadAt);
        else if (steppable(e.type) || (e.type >= 12 && e.type <= Pre::kIntResult))
        {
            put(m, prefix.op + (e.type & 1), e.reg, e.indexRegister, e.value, e.type);
            // The prefix entry now names the operand's register. This matters when the prefix
            // opens the statement, because writeCode returns the register of the first entry.
            prefix.reg = e.reg;
            // A step changes the variable itself and so is stored at once; the other prefixes
            // change only the register.
            if (rowOf(prefix.op).kind == AM_ScriptOpKind::kStep && steppable(e.type))
                store(m, e);
        }
        else
            AM_STD::log("WARNING: Prefixing non-Value Type in Line %d\n",
                        static_cast<int32_t>(m->line));
    }
}

// Gives each operand its register, from left to right, and applies its prefixes straight after its
// load, before any two-operand operator is emitted.
void loadAll(M* m, int32_t start, int32_t last)
{
    for (int32_t i = start; i <= last; ++i)
    {
        AM_ScriptPreCode& e = m->PreCode[i];
        // A prefix has no value of its own to load; applyPrefixes handles it when the loop reaches
        // its operand.
        if (precedenceOf(e) == 4)
            continue;
        const uint32_t kind = rowOf(e.op).kind;
        if (kind == AM_ScriptOpKind::kAssignment)
        {
            // The target of a plain assignment is not read, since its old value is about to be
            // replaced. It only reserves a register for the move that applyLevel emits.
            if (e.type == Pre::kFloatVariable || e.type == Pre::kFloatElement ||
                e.type == Pre::kFloatObject)
                e.reg = nextFloat(m);
            else if (e.type == Pre::kIntVariable || e.type == Pre::kIntElement ||
                     e.type == Pre::kIntObject)
                e.reg = nextInt(m);
            continue;
        }
        if (kind < AM_ScriptOpKind::kValue || kind > AM_ScriptOpKind::kStep)
            continue;
        applyPrefixes(m, start, i, load(m, i));
    }
}

// Types whose register can hold a value to calculate with. The range tests depend on the order of
// the type numbers.
bool operandType(uint8_t type)
{
    return type <= Pre::kIntElement || (type >= Pre::kFloatConstant && type <= Pre::kIntObject) ||
           (type >= 12 && type <= Pre::kIntResult);
}

// Stores what an operator of level 12 left in entry e. A float value that
// a plain assignment brings to an int-valued path goes to the path as the
// float it is, so that a NaN reaches the set path (which refuses it) and is
// not taken as 0; the path truncates any other value as the move into e's
// int register did, and that register still holds the value for the rest
// of the statement.
void storeAssigned(M* m, const AM_ScriptPreCode& e, const AM_ScriptPreCode& right, uint32_t kind)
{
    if (kind == AM_ScriptOpKind::kAssignment && e.type == Pre::kIntObject &&
        operandType(right.type) && isFloat(right.type))
        put(m, Op::kStoreObjF, right.reg, e.indexRegister, e.value, e.type);
    else
        store(m, e);
}

// The two-operand operators of one precedence level, left to right.
void applyLevel(M* m, int32_t start, int32_t last, uint32_t level)
{
    // The operator of an entry stands after its operand. Once applied, e keeps the result and
    // takes over the right entry's operator, and j stays where it is so that e is tested again. So
    // a - b - c first leaves a - b in a's register and then subtracts c from that same register.
    for (int32_t j = start; j < last;)
    {
        AM_ScriptPreCode& e = m->PreCode[j];
        if (precedenceOf(e) != level)
        {
            ++j;
            continue;
        }
        // Entries with a lower precedence number are passed over on the way to the right operand:
        // by this level their operators are applied, or they are prefixes or postfix steps handled
        // elsewhere.
        int32_t k = j + 1;
        while (k <= last && precedenceOf(m->PreCode[k]) < level)
            ++k;
        // No right operand lies within the range, so the entry keeps its operator.
        if (k > last)
        {
            ++j;
            continue;
        }
        AM_ScriptPreCode& right = m->PreCode[k];
        const AM_ScriptOpcodeRow& row = rowOf(e.op);
        if (operandType(e.type))
        {
            // Each operator has its variants in consecutive opcodes: 0 float, 1 int, and 2 more
            // when the operand types differ. An int left operand with a float right one gives 1 +
            // 2 = 3, a float left with an int right 0 + 2 = 2.
            uint32_t variant = e.type & 1;
            if (row.twoOperand && (e.type & 1) != (right.type & 1))
            {
                AM_STD::log("type cast!\n");
                variant += 2;
            }
            AM_STD::log("%d performing %d: %d -> %s -> %d: %d\n", m->InstructionPointer, j,
                        right.reg, rowOf(e.op + variant).name, k, e.reg);
            put(m, e.op + variant, e.reg, right.reg, e.value, e.type);
        }
        if (row.kind == AM_ScriptOpKind::kAssignment || row.kind == AM_ScriptOpKind::kCompound)
            storeAssigned(m, e, right, row.kind);
        // An entry that a further assignment of a chain stores into keeps
        // its own index register, so that the element it names gets the
        // chain's value, not the element the right operand names.
        const uint32_t nextKind = rowOf(right.op).kind;
        if (nextKind != AM_ScriptOpKind::kAssignment && nextKind != AM_ScriptOpKind::kCompound)
            e.indexRegister = right.indexRegister;
        // Handing the operator on before marking the right entry consumed keeps the rest of the
        // line attached to the result; in the other order e would receive kConsumed.
        e.op = right.op;
        right.op = Pre::kConsumed;
    }
}

// Runs after all two-operand levels, so the instructions emitted for those still read the register
// as it was before the step.
void applyPostfix(M* m, int32_t start, int32_t last)
{
    for (int32_t i = start; i <= last; ++i)
    {
        AM_ScriptPreCode& e = m->PreCode[i];
        if (precedenceOf(e) != 1)
            continue;
        if (steppable(e.type))
        {
            put(m, e.op + (e.type & 1), e.reg, e.indexRegister, e.value, e.type);
            store(m, e);
        }
        // Consumed even when nothing was emitted, so that no later pass meets the step again.
        e.op = Pre::kConsumed;
    }
}

// Moves the value of entry e into register target of the given type.
void moveTo(M* m, const AM_ScriptPreCode& e, uint32_t target, bool targetFloat)
{
    if (e.type == Pre::kEmpty)
        return;
    const bool sourceFloat = isFloat(e.type);
    // Nothing to move when the value is already in place. The number alone does not decide it,
    // because float and int registers with equal numbers are distinct.
    if (target == e.reg && targetFloat == sourceFloat)
        return;
    // The first letter of the opcode is the target's register type, the second the source's: an
    // int value wanted as a float uses kMoveFI.
    const uint32_t opcode = targetFloat ? (sourceFloat ? Op::kMoveFF : Op::kMoveFI)
                                        : (sourceFloat ? Op::kMoveIF : Op::kMoveII);
    put(m, opcode, static_cast<uint8_t>(target), e.reg, AM_ScriptOperand::ofInt(0), e.type);
}

// Brings every wanted value into the register its result record asks for.
void fillResults(M* m, int32_t start, int32_t last, AM_ScriptResult* result)
{
    // Cleared before the null test, so a call without a result record does not leave the count of
    // an earlier one standing.
    m->resultCount = 0;
    if (!result)
        return;
    // A record that leaves the type open (-1 or -2) takes it from the statement's first entry: 0
    // for float, 1 for int. Only the first record is settled this way, and not when that entry is
    // empty.
    if ((result->RegisterType == -1 || result->RegisterType == -2) &&
        m->PreCode[start].type != Pre::kEmpty)
    {
        result->RegisterType = m->PreCode[start].type & 1;
        AM_STD::log("switched result->RegisterType to %d\n", result->RegisterType);
    }
    // The next free register, which stands as the answer if no entry turns out to be wanted.
    result->Register = static_cast<int32_t>(result->RegisterType == 1 ? m->i_ix : m->f_ix);
    AM_ScriptResult* current = result;
    int32_t argument = 0;
    for (int32_t i = start; i <= last; ++i)
    {
        const AM_ScriptPreCode& e = m->PreCode[i];
        if (e.op != Pre::kWanted && e.op != Pre::kArgument)
            continue;
        uint32_t target = 0;
        bool targetFloat = isFloat(e.type);
        switch (current->RegisterType)
        {
            case 0:
                target = m->f_ix++;
                targetFloat = true;
                break;
            case 1:
                target = m->i_ix++;
                targetFloat = false;
                break;
            // Types 2 and 3 ask for a float or an int array. Both use an int register, because
            // load put the array's slot number there. A mismatch is only logged, and the move is
            // still emitted.
            case 2:
            case 3:
                target = m->i_ix++;
                targetFloat = false;
                if (e.type != (current->RegisterType == 2 ? Pre::kFloatArray : Pre::kIntArray))
                    AM_STD::log(current->RegisterType == 2 ? "WARNING: expected float[]\n"
                                                           : "WARNING: expected int[]\n");
                break;
            default:
                break;
        }
        if (current->RegisterType != -1)
            moveTo(m, e, target, targetFloat);
        if (m->resultCount < M::kPreCodeRoom)
            m->resultRegisters[m->resultCount++] = static_cast<int32_t>(target);
        current->Register = static_cast<int32_t>(target);
        // Each argument moves on to the next record, so result must point to an array with a
        // record for every value that follows an argument. A record of type -2 is not left: all
        // remaining arguments share it.
        if (e.op == Pre::kArgument)
        {
            AM_STD::log("result[ %d ].Register = %d\n", argument, current->Register);
            if (current->RegisterType != -2)
            {
                ++current;
                ++argument;
            }
        }
    }
}

} // namespace

int32_t AM_ScriptMachine::writeCode(AM_ScriptMachine* m, int32_t start, AM_ScriptResult* result)
{
    const int32_t last = m->PrePointer;
    AM_STD::log("Writing Line %d from %d to %d \t\t f_ix=%d, i_ix=%d\n",
                static_cast<int32_t>(m->line), start, last, static_cast<int32_t>(m->f_ix),
                static_cast<int32_t>(m->i_ix));
    // A range that is empty or outside the entry array emits nothing, returns 0 and leaves
    // PrePointer as it was.
    if (start < 0 || last >= kPreCodeRoom || start > last)
        return 0;
    const uint32_t savedFloat = m->f_ix;
    const uint32_t savedInt = m->i_ix;
    // Backwards, so that in a run of prefixes the innermost copies the operand first and the outer
    // ones copy it from there. The last entry is left out because the loop reads entry i + 1.
    for (int32_t i = last - 1; i >= start; --i)
    {
        AM_ScriptPreCode& e = m->PreCode[i];
        if (e.type == Pre::kPrefix)
        {
            const AM_ScriptPreCode& operand = m->PreCode[i + 1];
            e.type = operand.type;
            e.value = operand.value;
            e.reg = operand.reg;
            e.indexRegister = operand.indexRegister;
        }
        if (e.op == Pre::kDeclared)
            e.op = Pre::kWanted;
        // Keeps registers free below the operands for the results. With f_ix at 3 and one such
        // entry, two float operands load into 4 and 5; fillResults then moves 4 to 3 and 5 to 4,
        // so no value is overwritten before it is read. Both counters advance because a result may
        // need the other register type.
        if (precedenceOf(e) == 13)
        {
            ++m->f_ix;
            ++m->i_ix;
        }
    }
    loadAll(m, start, last);
    // Ascending levels give the binding order: an operator of level 5 is emitted before one of
    // level 6 wherever it stands in the line.
    for (uint32_t level = 5; level <= 12; ++level)
        applyLevel(m, start, last, level);
    applyPostfix(m, start, last);
    // The operand registers are released here, so that fillResults places the results from the
    // statement's first register upwards and leaves the counters just past them.
    m->f_ix = savedFloat;
    m->i_ix = savedInt;
    fillResults(m, start, last, result);
    for (int32_t i = start; i <= last; ++i)
    {
        // An entry still carrying an assignment here found no right operand in applyLevel; its own
        // register is stored.
        const uint32_t kind = rowOf(m->PreCode[i].op).kind;
        if (kind == AM_ScriptOpKind::kAssignment || kind == AM_ScriptOpKind::kCompound)
            store(m, m->PreCode[i]);
    }
    for (int32_t i = start; i <= last; ++i)
        m->PreCode[i].op = Pre::kConsumed;
    // Frees the entries for the next statement or for the rest of the enclosing one.
    m->PrePointer = start;
    // The working register of the first entry, where the leftmost operand's result was built. It
    // is not the register recorded in result, and a later load may reuse it.
    return m->PreCode[start].reg;
}
