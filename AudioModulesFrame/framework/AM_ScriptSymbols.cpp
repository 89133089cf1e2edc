// PScript variables, scopes, function symbols and the keyword manager base.
#include "AudioModulesFrame/framework/AM_ScriptSymbols.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_ScriptMachine.h"
#include "AudioModulesFrame/framework/AM_ScriptPath.h"

#include <cstring>

namespace
{

// Keeps the variables, scopes and user functions of scripts and answers name lookups for them. A
// declaration goes through create(), which takes a numbered slot for the value and pushes a record
// onto the front of the list for its name length. Leaving a scope moves that scope's records from
// the list fronts to the retired list, and dump() later logs and frees both groups. Functions and
// accessors are also pushed at the front, so a remembered old head is enough to release only what
// came after it. Function lookup tries the built-in table first, then the user functions.
bool sameName(const char* stored, const char* name)
{
    // Compares the whole 32-byte field. A stored name has at most 31 characters, so its terminator
    // lies inside the compared range and a longer name cannot match on a shared beginning.
    return std::strncmp(stored, name, AM_ScriptVariable::kNameBytes) == 0;
}

// Logs one variable as the dump shows it.
void logVariable(const AM_ScriptVariables& v, const AM_ScriptVariable& record)
{
    switch (record.type)
    {
        case AM_ScriptType::kFloat:
            AM_STD::log("%s = %.2f\n", record.name, v.floatValues[record.slot]);
            break;
        case AM_ScriptType::kInt:
            AM_STD::log("%s = %d\n", record.name, v.intValues[record.slot]);
            break;
        case AM_ScriptType::kFloatArray:
        {
            const float* values = v.floatArrays[record.slot];
            if (!values)
                AM_STD::log("Aaargh! %s is NULL\n", record.name);
            // The null test belongs to the loop condition, so an array without storage yields only
            // the line above and no element is read.
            for (uint32_t k = 0; values && k < record.length; ++k)
                AM_STD::log("%s[  %d ] = %f\n", record.name, static_cast<int32_t>(k), values[k]);
            break;
        }
        case AM_ScriptType::kIntArray:
        {
            const int32_t* values = v.intArrays[record.slot];
            if (!values)
                AM_STD::log("Aaargh! %s is NULL\n", record.name);
            for (uint32_t k = 0; values && k < record.length; ++k)
                AM_STD::log("%s[  %d ] = %d\n", record.name, static_cast<int32_t>(k), values[k]);
            break;
        }
        default:
            break;
    }
}

// Logs and frees a list from its head.
void dumpList(const AM_ScriptVariables& v, AM_ScriptVariable*& head)
{
    while (head)
    {
        AM_ScriptVariable* record = head;
        // The head moves on before the record is freed, so the list ends up null and a second dump
        // finds nothing to free twice.
        head = record->next;
        logVariable(v, *record);
        AM_FREE(record);
    }
}

// Takes a slot of a type: the next scalar, or the next array with zeroed
// storage. -1 after the failure's log line.
int32_t takeSlot(AM_ScriptVariables& v, const char* name, uint32_t type, uint32_t length)
{
    // Only read here; create() advances the counter once the record is linked, so a refused
    // declaration uses up no slot. Counters never go down at scope exit, which leaves a retired
    // variable's value intact for the dump.
    const uint32_t slot = v.counts[type];
    // Relies on the numbering of AM_ScriptType: 0 and 1 are scalars, 2 and 3 their array forms.
    if (type <= AM_ScriptType::kInt)
    {
        if (slot >= AM_ScriptVariables::kScalars)
        {
            AM_STD::log(type == 0 ? "OUT OF MEMORY ERROR: can't create float %s\n"
                                  : "OUT OF MEMORY ERROR: can't create int %s\n",
                        name);
            return -1;
        }
        if (type == AM_ScriptType::kFloat)
            v.floatValues[slot] = 0.0f;
        else
            v.intValues[slot] = 0;
        return static_cast<int32_t>(slot);
    }
    const bool isFloat = type == AM_ScriptType::kFloatArray;
    if (slot >= AM_ScriptVariables::kArrays)
    {
        AM_STD::log(isFloat ? "OUT OF MEMORY ERROR: can't create float array %s\n"
                            : "OUT OF MEMORY ERROR: can't create int array %s\n",
                    name);
        return -1;
    }
    // The length is unsigned, so a negative number converted to it arrives as a huge value and is
    // refused here, before the size is computed.
    if (length > AM_ScriptVariables::kMaxArrayLength)
    {
        AM_STD::log(isFloat ? "OUT OF MEMORY ERROR: can't create float array %s[ %d ]\n"
                            : "OUT OF MEMORY ERROR: can't create int array %s[ %d ]\n",
                    name, static_cast<int32_t>(length));
        return -1;
    }
    // Both element types take 4 bytes; the longest permitted array, 65536 elements, needs 262144
    // bytes.
    void* storage = AM_MALLOC(static_cast<size_t>(length) * 4);
    std::memset(storage, 0, static_cast<size_t>(length) * 4);
    if (isFloat)
    {
        v.floatArrays[slot] = static_cast<float*>(storage);
        v.floatArrayLengths[slot] = length;
    }
    else
    {
        v.intArrays[slot] = static_cast<int32_t*>(storage);
        v.intArrayLengths[slot] = length;
    }
    return static_cast<int32_t>(slot);
}

} // namespace

// ------------------------------------------------------------- variables

int AM_ScriptVariables::listOf(const char* name)
{
    // A name of 5 characters goes to list 4. An empty name shares list 0 with the one-character
    // names, and lengths from 32 up are clamped to 31 so the index stays inside the array.
    const size_t length = std::strlen(name);
    if (length == 0)
        return 0;
    return length >= kLists ? kLists - 1 : static_cast<int>(length) - 1;
}

AM_ScriptVariable* AM_ScriptVariables::findInList(AM_ScriptVariable* first, const char* name)
{
    for (AM_ScriptVariable* record = first; record; record = record->next)
        if (sameName(record->name, name))
            return record;
    return nullptr;
}

AM_ScriptVariable* AM_ScriptVariables::create(AM_ScriptMachine* machine, const char* name,
                                              uint32_t baseType, uint32_t length)
{
    if (!machine || !name)
        return nullptr;
    AM_ScriptVariables& v = machine->variables;
    // The array types sit two above their scalars: base type 1 with length 8 gives 3 (kIntArray),
    // with length 0 it stays 1 (kInt).
    const uint32_t type = baseType + (length >= 1 ? 2 : 0);
    // Names fill a 32-byte field; a longer name is refused before anything
    // is filled.
    if (std::strlen(name) >= AM_ScriptVariable::kNameBytes)
    {
        AM_STD::log("ERROR can't create variable %s: the name is longer than 31 characters\n",
                    name);
        return nullptr;
    }
    // A reference to the list head itself, so that assigning to it further down links the new
    // record into the store.
    AM_ScriptVariable*& head = v.lists[listOf(name)];
    // The search ignores scope levels. An inner scope therefore cannot shadow an outer name: the
    // same type and length returns the outer record, anything else is an error. Names of closed
    // scopes are in the retired list, which is not searched, so they can be declared again and get
    // a new slot.
    if (AM_ScriptVariable* found = findInList(head, name))
    {
        if (found->type == type && found->length == length && found->reserved == 0)
            return found;
        AM_STD::log("ERROR can't redeclare variable %s\n", name);
        return nullptr;
    }
    // Only floats and ints have stores (text variables are asked for with a
    // higher base type).
    if (baseType > AM_ScriptType::kInt || type > AM_ScriptType::kIntArray)
    {
        AM_STD::log("ERROR can't create variable %s of type %d\n", name,
                    static_cast<int32_t>(type));
        return nullptr;
    }
    const int32_t slot = takeSlot(v, name, type, length);
    if (slot < 0)
        return nullptr;
    auto* record = static_cast<AM_ScriptVariable*>(AM_MALLOC(sizeof(AM_ScriptVariable)));
    // Zeroing also supplies the name's terminator, the reserved value 0 that later matches
    // require, and scope level 0 until the compiler sets it.
    std::memset(record, 0, sizeof *record);
    std::memcpy(record->name, name, std::strlen(name));
    record->slot = static_cast<uint32_t>(slot);
    record->type = type;
    record->length = length;
    // Pushing at the front keeps the newest declarations first, an order leaveScope() depends on.
    record->next = head;
    head = record;
    ++v.counts[type];
    return record;
}

void AM_ScriptVariables::dump(AM_ScriptMachine* machine)
{
    if (!machine)
        return;
    AM_ScriptVariables& v = machine->variables;
    // Stops before list 31, which create() never fills because it refuses names of 32 or more
    // characters.
    for (int list = 0; list < kLists - 1; ++list)
        dumpList(v, v.lists[list]);
    dumpList(v, v.retired);
    // Deleting an ExpScope does not delete the entries below it, so each one is popped separately.
    while (machine->scopes)
    {
        ExpScope* top = machine->scopes;
        machine->scopes = top->next;
        delete top;
    }
    if (KeyWordMan* keyWords = machine->keyWords)
    {
        // A text read while another one runs its scripts releases only
        // what its own scripts made; the outer text still uses the rest.
        if (machine->nested)
            keyWords->releaseTo(machine->accessorMark, machine->functionMark);
        else
            keyWords->clear();
    }
}

// ---------------------------------------------------------------- scopes

void AM_ScriptMachine::enterScope(AM_ScriptMachine* machine)
{
    ++machine->scopeLevel;
    // Nested scopes share one entry that counts its depth; a new one is made only when the stack
    // is empty. Three enters give depth 3, and the third leave removes the entry.
    if (!machine->scopes)
        machine->scopes = new ExpScope(machine);
    machine->scopes->enter();
}

void AM_ScriptMachine::leaveScope(AM_ScriptMachine* machine)
{
    if (machine->scopes && !machine->scopes->leave())
    {
        ExpScope* top = machine->scopes;
        machine->scopes = top->next;
        delete top;
    }
    AM_ScriptVariables& v = machine->variables;
    // Inner declarations stand in front of outer ones, so each list is popped only until its head
    // has another level. With heads of levels 2, 2, 1 and level 2 closing, two records are retired
    // and the third stays.
    for (int list = 0; list < AM_ScriptVariables::kLists - 1; ++list)
        while (v.lists[list] && v.lists[list]->scopeLevel == machine->scopeLevel)
        {
            AM_ScriptVariable* record = v.lists[list];
            v.lists[list] = record->next;
            record->next = v.retired;
            v.retired = record;
        }
    // Lowered last, because the loop above compares records with the level being closed.
    --machine->scopeLevel;
}

ExpScope::ExpScope(AM_ScriptMachine* owner) : machine(owner) {}

bool ExpScope::enter()
{
    ++depth;
    return true;
}

bool ExpScope::leave()
{
    --depth;
    return depth > 0;
}

// --------------------------------------------------------------- symbols

AM_Symbol::AM_Symbol(const char* symbolName, uint32_t position)
    : codePosition(position), name{}, count(0), signature{}, parameters{}, next(nullptr)
{
    if (symbolName)
        std::strncpy(name, symbolName, kNameBytes - 1);
}

AM_Symbol::~AM_Symbol()
{
    // Unlinked one by one, so a long chain never nests destructors.
    while (AM_Symbol* rest = next)
    {
        next = rest->next;
        // With its link cut, the node's own destructor finds no chain to follow.
        rest->next = nullptr;
        delete rest;
    }
}

// ------------------------------------------------------- keyword manager

KeyWordMan::~KeyWordMan()
{
    // Deleting the first symbol destroys the whole function chain through its destructor.
    delete accessors;
    delete functions;
}

AM_ScriptFunctionRow* KeyWordMan::findFunction(const char* name)
{
    if (!name)
        return nullptr;
    AM_STD::log("searching function '%s'\n", name);
    // The table ends at a row whose handler is null. A match returns the table's own row despite
    // the non-const type, so callers must not write through it.
    for (const AM_ScriptFunctionRow* row = AM_scriptBuiltins(); row->handler; ++row)
        if (std::strcmp(row->name, name) == 0)
            return const_cast<AM_ScriptFunctionRow*>(row);
    // The newest function comes first, so of two with the same name the later one is found.
    for (AM_Symbol* symbol = functions; symbol; symbol = symbol->next)
    {
        // Whole names: no function is defined with a name longer than a
        // symbol keeps, so a longer name in a call names none.
        if (std::strcmp(symbol->name, name) != 0)
            continue;
        AM_STD::log("found Symbol '%s'\n", symbol->name);
        // Cleared before filling, so a name cut to 31 characters is still terminated and nothing
        // remains from the previous lookup.
        functionRow = {};
        std::memcpy(functionRow.name, symbol->name,
                    strnlen(symbol->name, sizeof functionRow.name - 1));
        std::memcpy(functionRow.signature, symbol->signature, sizeof functionRow.signature);
        functionRow.count = symbol->count;
        // All user functions share the kJSR handler; the symbol in data tells which function the
        // row stands for.
        functionRow.handler = AM_scriptOpcodes()[AM_ScriptOp::kJSR].handler;
        functionRow.data = symbol;
        return &functionRow;
    }
    AM_STD::log("Not found... returning NULL\n");
    return nullptr;
}

AMM_ObjectProperty* KeyWordMan::findObject(const char*, char)
{
    // The base class resolves no object paths: the lookups return null and callPathMethod()
    // returns 0 unless a derived class overrides them.
    return nullptr;
}

AM_AudioObjectMethod* KeyWordMan::findObjectFunction(const char*)
{
    return nullptr;
}

void KeyWordMan::addAccessor(AMM_ObjectAccessor* accessor)
{
    if (!accessor)
        return;
    accessor->next = accessors;
    accessors = accessor;
}

void KeyWordMan::addFunction(AM_Symbol* symbol)
{
    if (!symbol)
        return;
    symbol->next = functions;
    functions = symbol;
}

void KeyWordMan::clear()
{
    delete accessors;
    // Heads are reset after deletion so that later additions and the destructor do not reach
    // destroyed nodes.
    accessors = nullptr;
    delete functions;
    functions = nullptr;
    context = 0;
}

intptr_t KeyWordMan::callPathMethod(const char*, void*, int32_t, intptr_t)
{
    return 0;
}

// A mark is the list head remembered before the additions. A null mark, or one no longer in the
// list, empties that list. Unlike clear(), the context word is kept.
void KeyWordMan::releaseTo(AMM_ObjectAccessor* accessorMark, AM_Symbol* functionMark)
{
    while (accessors && accessors != accessorMark)
    {
        AMM_ObjectAccessor* first = accessors;
        accessors = first->next;
        first->next = nullptr;
        delete first;
    }
    while (functions && functions != functionMark)
    {
        AM_Symbol* first = functions;
        functions = first->next;
        // Without this the symbol's destructor would also destroy the marked symbol and everything
        // behind it.
        first->next = nullptr;
        delete first;
    }
}
