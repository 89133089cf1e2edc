// The PScript compiler's words: object paths, type words, variables and
// array elements, declarations with their initialisers, function
// definitions and calls.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ScriptCompiler.h"
#include "AudioModulesFrame/framework/AM_ScriptPath.h"

#include <cstring>
#include <memory>

namespace
{

using namespace AM_ScriptText;
namespace Pre = AM_ScriptPre;
namespace Op = AM_ScriptOp;
using Mode = int32_t;

// Turns each word of the script into a PreCode entry, a declaration or emitted code. word() reads
// the name and tries its meanings in a fixed order, handing the text on to the matching handler.
// Indices, argument lists, initialisers and function bodies are compiled by nested calls, which
// report their values as registers in AM_ScriptResult records. Variables, object values and call
// results end up in the current entry, from which the enclosing expression goes on. The register
// counters f_ix and i_ix are shared with the nested calls, so the call handlers save them before
// the arguments and set them again afterwards.
char typeLetter(int32_t type)
{
    return type == 0 ? 'F' : type == 1 ? 'I' : 'C';
}

// The result record of a signature character, or false for one a call
// cannot pass.
bool recordOf(char c, bool arrays, AM_ScriptResult* record)
{
    // The lower-case array letters give types 2 and 3 only if the caller allows arrays; otherwise
    // they fall through to -1 like any unknown letter.
    const int32_t type = c == 'F'             ? 0
                         : c == 'I'           ? 1
                         : arrays && c == 'f' ? 2
                         : arrays && c == 'i' ? 3
                                              : -1;
    *record = AM_ScriptResult{type, 0};
    return type >= 0;
}

} // namespace

int32_t AM_ScriptCompiler::readWord(char (&word)[AM_ScriptMachine::kWordBytes])
{
    int32_t n = 0;
    while (isIdentifierChar(here()))
    {
        // Keeps the last byte for the terminating zero; the error comes only when a further
        // identifier character would need that byte.
        if (n >= AM_ScriptMachine::kWordBytes - 1)
        {
            AM_STD::log("ERROR: word longer than %d characters in Line %d\n",
                        AM_ScriptMachine::kWordBytes - 1, static_cast<int32_t>(m->line));
            return AM_ScriptError::kWordTooLong;
        }
        word[n++] = here();
        ++m->textPosition;
    }
    word[n] = 0;
    // The length may be 0, when no identifier character stands at the position.
    return n;
}

bool AM_ScriptCompiler::startsPath() const
{
    // Works on a copy of the position, because the index passed over here is compiled later by
    // whichever handler takes the word.
    int32_t p = m->textPosition;
    if (at(p) == '[')
    {
        // Counts nested brackets: in "a[b[1]].c" the depth goes 1, 2, 1, 0, and the character
        // after the last bracket is the point that makes it a path.
        int32_t depth = 0;
        for (; at(p); ++p)
        {
            if (at(p) == '[')
                ++depth;
            else if (at(p) == ']' && --depth == 0)
                break;
        }
        // The text ended inside the brackets, so this is no path; the index compile meets the
        // error itself.
        if (!at(p))
            return false;
        ++p;
    }
    return at(p) == '.';
}

int32_t AM_ScriptCompiler::word(Call& call)
{
    char text[AM_ScriptMachine::kWordBytes];
    const int32_t rc = readWord(text);
    if (rc < 0)
        return rc;
    std::memcpy(lastWord, text, sizeof lastWord);
    // Paths come first, so "name." is taken as an object even if a variable has that name. A
    // parameter list holds no paths.
    if (call.mode != AM_ScriptMode::kParameters && startsPath())
        return object(call, text);
    const int32_t type = AM_ScriptMachine::parseTypeWord(text);
    if (type >= 0)
        return typeWord(call, type);
    // Handled before the variable lookup, so a parameter whose name matches an existing variable
    // is not refused with -3 here.
    if (call.mode == AM_ScriptMode::kParameters)
    {
        if (call.declaring)
            return declaration(call, text);
        AM_STD::log("parsing into Compile_FunctionArgs: '%c' '%c'\n", here(), ahead());
        return -71;
    }
    AM_ScriptVariables& v = m->variables;
    if (AM_ScriptVariable* variable =
            AM_ScriptVariables::findInList(v.lists[AM_ScriptVariables::listOf(text)], text))
    {
        // A declaration may not reuse a name that the lookup finds.
        if (call.declaring)
            return -3;
        return this->variable(call, variable);
    }
    static const char* const kKeywords[] = {"return", "else", "if", "for", "break"};
    // Reached only if no variable has this name, so a variable takes precedence over a keyword.
    for (const char* keywordText : kKeywords)
        if (std::strcmp(text, keywordText) == 0)
            return keyword(call, text);
    // Any other word here ends the chance of an "else" for the last "if".
    call.elseAllowed = false;
    // Tested before the plain declaration, since "int f(" defines a function while "int f;"
    // declares a variable.
    if (here() == '(' || (isBlank(here()) && ahead() == '('))
        return function(call, text);
    if (call.declaring)
        return declaration(call, text);
    // The word names nothing: it is dropped, and what follows it fails or
    // compiles without it; the log says which word it was.
    AM_STD::log("ERROR: unknown name '%s' in Line %d\n", text, static_cast<int32_t>(m->line));
    return kGoOn;
}

int32_t AM_ScriptCompiler::variable(Call& call, AM_ScriptVariable* v)
{
    const int32_t index = m->PrePointer;
    const bool isArray =
        v->type == AM_ScriptType::kFloatArray || v->type == AM_ScriptType::kIntArray;
    const bool isFloat = v->type == AM_ScriptType::kFloat || v->type == AM_ScriptType::kFloatArray;
    AM_ScriptPreCode& e = m->PreCode[index];
    e.value = AM_ScriptOperand::ofPointer(v);
    if (!isArray)
    {
        e.type = isFloat ? Pre::kFloatVariable : Pre::kIntVariable;
        return kGoOn;
    }
    if (here() != '[')
    {
        // A whole array can only be passed as an argument; elsewhere its name needs an index, or
        // -23 results.
        if (call.mode != AM_ScriptMode::kArguments)
            return -23;
        e.type = isFloat ? Pre::kFloatArray : Pre::kIntArray;
        return kGoOn;
    }
    ++m->textPosition;
    AM_ScriptResult result{1, 0};
    // The index may be a full expression with elements of its own; type 1 asks for it in an
    // integer register.
    const int32_t rc = nested(AM_ScriptMode::kIndex, &result);
    if (rc < 0)
        return rc;
    AM_STD::log("PrePointer after Arrayauswertung: %d, i_ix: %d r.Register: %d\n", m->PrePointer,
                static_cast<int32_t>(m->i_ix), result.Register);
    // The entry becomes an element only now that the register of its index is known: for "a[i +
    // 1]" it holds the variable and the register with the sum.
    AM_ScriptPreCode& element = m->PreCode[index];
    element.type = isFloat ? Pre::kFloatElement : Pre::kIntElement;
    element.indexRegister = static_cast<uint8_t>(result.Register);
    element.value = AM_ScriptOperand::ofPointer(v);
    return kGoOn;
}

int32_t AM_ScriptCompiler::typeWord(Call& call, int32_t type)
{
    if (!atStatementStart(call))
        return -2;
    // A blank or tab must follow the type word directly; a line end there gives -4.
    if (!isBlank(here()))
        return -4;
    if (call.mode == AM_ScriptMode::kParameters)
        AM_STD::log("found function Arg %d\n", type);
    call.declaring = true;
    // "const" leaves the declared type as it is.
    if (type != 2)
        call.declaredType = type;
    return kGoOn;
}

int32_t AM_ScriptCompiler::declaration(Call& call, const char* name)
{
    if (call.declaredType < 0)
        return -14;
    if (call.prefixStep)
        return -44;
    // A length of 0 tells create() that this is a plain variable and not an array.
    uint32_t length = 0;
    const bool isArray = here() == '[';
    if (isArray)
    {
        if (call.mode == AM_ScriptMode::kParameters)
            return -71;
        ++m->textPosition;
        char sizeText[32] = {};
        // At most 31 characters are copied and the last byte stays zero, so the size is parsed
        // from a terminated string even near the end of the text.
        for (int32_t k = 0; k < 31 && at(m->textPosition + k); ++k)
            sizeText[k] = at(m->textPosition + k);
        int32_t p = 0;
        while (isBlank(sizeText[p]))
            ++p;
        // The size must begin with a digit: a variable or a sign there gives -15.
        if (!isDigit(sizeText[p]))
            return -15;
        int32_t size = 0;
        // The parser returns how many characters it used, which moves the text position on to the
        // closing bracket.
        m->textPosition += AM_ScriptMachine::parseArraySize(sizeText, &size);
        if (here() != ']')
            return -51;
        ++m->textPosition;
        if (size < 1)
            return -13;
        length = static_cast<uint32_t>(size);
    }
    const uint32_t base = static_cast<uint32_t>(call.declaredType);
    AM_ScriptVariable* v = AM_ScriptVariables::create(m, name, base, length);
    if (!v)
        return -15;
    // Ties the variable to the scope that is open now; for a parameter that is the scope
    // definition() opened.
    v->scopeLevel = m->scopeLevel;
    if (call.mode == AM_ScriptMode::kParameters)
        return parameter(call, v);
    AM_ScriptPreCode& e = entry();
    e.type = isArray ? (base == 0 ? Pre::kFloatArray : Pre::kIntArray)
                     : (base == 0 ? Pre::kFloatVariable : Pre::kIntVariable);
    // Marks the entry as a declaration while it also holds the variable, so an equals sign that
    // follows has its target.
    e.op = Pre::kDeclared;
    e.value = AM_ScriptOperand::ofPointer(v);
    // Looks past one blank without moving; the position follows only once the character is known
    // to be valid.
    const char next = afterOneBlank(0);
    if (next != ',' && next != ';' && next != '=')
        return -52;
    if (isBlank(here()))
        ++m->textPosition;
    if (next == ',')
    {
        // The next name of the same type takes this entry.
        ++m->textPosition;
        return kGoOn;
    }
    if (next == '=')
    {
        // Names after the equals sign are uses: with the flag still set, a known variable there
        // would fail with -3 and an object path with -1.
        call.declaring = false;
        if (isArray)
            return initialiser(call);
    }
    return kGoOn;
}

int32_t AM_ScriptCompiler::parameter(Call& call, AM_ScriptVariable* v)
{
    AM_Symbol* function = m->definedFunction;
    if (!function)
        return -72;
    // The signature holds the result and at most 14 parameters.
    if (function->count > AM_Symbol::kMaxParameters)
    {
        AM_STD::log("ERROR: more than %d parameters for function %s in Line %d\n",
                    AM_Symbol::kMaxParameters, function->name, static_cast<int32_t>(m->line));
        return -71;
    }
    // Parameters count from 0 but signature letters from 1, because letter 0 is the result. For
    // "float f(int a, float b)" the letters are F, I, F and the count ends at 3.
    function->parameters[function->count - 1] = v;
    function->signature[function->count] = typeLetter(call.declaredType);
    ++function->count;
    // Each parameter needs its own type word: in "int a, b" the second name arrives without the
    // flag and fails with -71.
    call.declaring = false;
    call.declaredType = -1;
    const char next = afterOneBlank(0);
    if (isBlank(here()))
        ++m->textPosition;
    if (next == ',')
    {
        ++m->textPosition;
        // After a comma the list may continue on another line; newLine() keeps the line count
        // right.
        while (isBlank(here()) || here() == '\n' || here() == '\r')
        {
            if (isBlank(here()))
                ++m->textPosition;
            else
                newLine();
        }
        return kGoOn;
    }
    if (next == ')')
    {
        // The closing parenthesis is consumed here, so the function body is compiled from the
        // character behind it.
        ++m->textPosition;
        if (here() == ')')
            return -71;
        AM_STD::log("returning from Compile_Scope in line %d\n", static_cast<int32_t>(m->line));
        return kReturn;
    }
    AM_STD::log("ugh, strange end of FunctionArgs definition: '%c' '%c' in line %d\n", here(),
                ahead(), static_cast<int32_t>(m->line));
    return -71;
}

int32_t AM_ScriptCompiler::initialiser(Call& call)
{
    (void)call;
    const int32_t index = m->PrePointer;
    AM_ScriptPreCode& e = m->PreCode[index];
    if (e.type != Pre::kFloatArray && e.type != Pre::kIntArray)
        return -31;
    const bool isFloat = e.type == Pre::kFloatArray;
    const auto* v = static_cast<const AM_ScriptVariable*>(e.value.asPointer());
    e.op = Op::kAssign;
    ++m->textPosition; // the equals sign
    // The elements are asked for in the array's own type, 0 for float and 1 for integer.
    AM_ScriptResult elements{isFloat ? 0 : 1, 0};
    const int32_t rc = nested(AM_ScriptMode::kInitialiser, &elements);
    if (rc < 0)
        return rc;
    const int32_t count = m->NumArguments;
    // More values than elements fail with -53. Fewer are accepted, and no store is emitted for the
    // remaining elements.
    if (count > static_cast<int32_t>(v->length))
    {
        AM_STD::log("NumArguments %d -> %s length %d\n", count, v->name,
                    static_cast<int32_t>(v->length));
        return -53;
    }
    AM_STD::log("Array init with %d arguments.... '%c' '%c'\n", count, here(), ahead());
    int32_t registers[AM_ScriptMachine::kPreCodeRoom];
    const int32_t filled = m->resultCount < count ? m->resultCount : count;
    // Copied first, so the loop below does not depend on the machine's result list while it writes
    // more code.
    std::memcpy(registers, m->resultRegisters, sizeof(int32_t) * static_cast<size_t>(filled));
    for (int32_t k = 0; k < filled; ++k)
    {
        // Element k goes to index k, a constant written as any other.
        const uint32_t savedInt = m->i_ix;
        // The entry after the declaration serves as scratch space for the index constant; the
        // pointer then returns to the declaration before the store is emitted.
        m->PrePointer = index + 1;
        m->PreCode[index + 1] =
            AM_ScriptPreCode{Pre::kIntConstant, 0, 0, Pre::kWanted, AM_ScriptOperand::ofInt(k)};
        AM_ScriptResult constant{1, 0};
        AM_ScriptMachine::writeCode(m, index + 1, &constant);
        m->PrePointer = index;
        // For "{5, 6, 7}" this emits three stores, to the indices 0, 1 and 2, each with its value
        // register, its index register and the slot of the array.
        emit(isFloat ? Op::kStoreFArray : Op::kStoreIArray, static_cast<uint8_t>(registers[k]),
             static_cast<uint8_t>(constant.Register),
             AM_ScriptOperand::ofInt(static_cast<int32_t>(v->slot)), e.type);
        // Gives the index register back, so each element reuses the same one instead of taking a
        // new one.
        m->i_ix = savedInt;
    }
    // The declaration has nothing more to emit at its statement end.
    m->PreCode[index].op = Pre::kDeclared;
    return kGoOn;
}

// ---------------------------------------------------------------- functions

int32_t AM_ScriptCompiler::function(Call& call, const char* name)
{
    if (isBlank(here()))
        ++m->textPosition;
    // A second parenthesis directly after the first is refused with -66.
    if (ahead() == '(')
        return -66;
    if (call.declaring)
        return definition(call, name);
    // Without a keyword manager no function is known, and each call fails with -63.
    const AM_ScriptFunctionRow* row = m->keyWords ? m->keyWords->findFunction(name) : nullptr;
    if (!row)
        return -63;
    // The row of a user function is the keyword manager's one row, which
    // the lookup of a function called in the arguments fills again; the
    // call keeps its own copy.
    const AM_ScriptFunctionRow called = *row;
    return this->call(call, called);
}

int32_t AM_ScriptCompiler::definition(Call& call, const char* name)
{
    // Refuses a definition with -70 while the flag is set; this method sets it and does not clear
    // it.
    if (m->functionDefined)
        return -70;
    if (call.declaredType < 0)
        return -14;
    // A symbol keeps 63 characters of its name: a longer one would be kept
    // cut, and a call of another function with the same first 63 characters
    // would run this one.
    if (std::strlen(name) >= static_cast<size_t>(AM_Symbol::kNameBytes))
    {
        AM_STD::log("ERROR can't define function %s: the name is longer than %d characters in "
                    "Line %d\n",
                    name, AM_Symbol::kNameBytes - 1, static_cast<int32_t>(m->line));
        return AM_ScriptError::kFunctionNameTooLong;
    }
    AM_STD::log("entering Function definition for '%s'", name);
    // Jumps over the function's code when the script runs straight through; the distance is filled
    // in at the end.
    const int32_t skip = emit(Op::kBranch, 0, 0, AM_ScriptOperand::ofInt(0), 16);
    if (skip < 0)
        return AM_ScriptError::kCodeFull;
    // The start address is read after the jump was emitted, so it is the function's first
    // instruction: with the jump at 100 it is 101.
    auto symbol = std::make_unique<AM_Symbol>(name, static_cast<uint32_t>(m->InstructionPointer));
    symbol->signature[0] = typeLetter(call.declaredType);
    symbol->count = 1;
    m->definedFunction = symbol.get();
    m->functionDefined = true;
    // Opened before the parameters, so that they and the body's variables share a scope that ends
    // with the function.
    AM_ScriptMachine::enterScope(m);
    AM_STD::log("gonna Compile_FunctionArgs\n");
    ++m->textPosition; // the opening parenthesis
    int32_t rc = nested(AM_ScriptMode::kParameters, nullptr);
    if (rc < 0)
    {
        // The symbol is freed on this return, so the machine must not keep its pointer.
        m->definedFunction = nullptr;
        return rc;
    }
    AM_STD::log("Okay, Symbol '%s' has %d Arguments: %s\n", symbol->name,
                static_cast<int32_t>(symbol->count) - 1, symbol->signature);
    // Ownership leaves the unique_ptr here. The symbol is registered before the body is compiled,
    // with its signature already complete.
    AM_Symbol* defined = symbol.release();
    if (m->keyWords)
        m->keyWords->addFunction(defined);
    else
        delete defined;

    const uint8_t savedBody = m->inFunctionBody;
    const uint8_t savedLoop = m->inLoop;
    const bool savedHasResult = m->hasFunctionResult;
    const AM_ScriptResult savedResult = m->functionResult;
    // The body numbers its registers from 0, independent of what the surrounding code had in use.
    m->f_ix = 0;
    m->i_ix = 0;
    m->inFunctionBody = 1;
    // A "break" in the body cannot belong to a loop around the definition, so the loop flag is
    // cleared and later restored.
    m->inLoop = 0;
    m->hasFunctionResult = call.declaredType == 0 || call.declaredType == 1;
    m->functionResult = AM_ScriptResult{call.declaredType, 0};
    rc = nested(AM_ScriptMode::kStatement, nullptr);
    // Restored before the error check, so these four fields are right again on failure too.
    m->inFunctionBody = savedBody;
    m->inLoop = savedLoop;
    m->hasFunctionResult = savedHasResult;
    m->functionResult = savedResult;
    if (rc < 0)
        return rc;
    AM_ScriptMachine::leaveScope(m);
    if (m->InstructionPointer == 0 || m->code[m->InstructionPointer - 1].opcode != Op::kRTS)
        emit(Op::kRTS, 0, 0, AM_ScriptOperand::ofInt(0), 16);
    // With the jump at 100 and the next free instruction at 121 the distance is 21, just behind
    // the function.
    m->code[skip].operand = AM_ScriptOperand::ofInt(m->InstructionPointer - skip);
    resetStatement(call);
    return kGoOn;
}

int32_t AM_ScriptCompiler::call(Call& call, const AM_ScriptFunctionRow& row)
{
    // The count includes the result, so a valid row has at least 1. A count too large for the
    // signature becomes 0 and fails with -64 like an empty one.
    const uint32_t count = row.count < AM_Symbol::kSignatureBytes ? row.count : 0;
    if (count == 0)
        return -64;
    amm_AccTypeList list;
    for (uint32_t k = 1; k < count; ++k)
        if (!recordOf(row.signature[k], false, &list[k - 1]))
            return -64;
    // Type -2 marks the end of the list, behind the last argument.
    list[count - 1] = AM_ScriptResult{-2, 0};
    ++m->textPosition; // the opening parenthesis
    // Saved so that registers used while computing the arguments are free again after the call.
    const uint32_t floatBefore = m->f_ix;
    const uint32_t intBefore = m->i_ix;
    const int32_t rc = nested(AM_ScriptMode::kArguments, list);
    if (rc < 0)
        return rc;
    AM_STD::log("NumArguments: %d - f_ix: %d, i_ix:%d\n", m->NumArguments,
                static_cast<int32_t>(m->f_ix), static_cast<int32_t>(m->i_ix));
    // One less than the count, which also covers the result.
    if (m->NumArguments != static_cast<int32_t>(count) - 1)
        return -67;
    m->f_ix = floatBefore;
    m->i_ix = intBefore;
    // The counters move to the first argument of each kind, which tells the call where its
    // arguments begin. With floats in registers 3 and 4 and an integer in 5, the call gets 3 and
    // 5. A kind without arguments keeps the saved counter.
    bool floatSeen = false;
    bool intSeen = false;
    for (uint32_t k = 0; k + 1 < count; ++k)
    {
        if (list[k].RegisterType == 0 && !floatSeen)
        {
            m->f_ix = static_cast<uint32_t>(list[k].Register);
            floatSeen = true;
        }
        else if (list[k].RegisterType == 1 && !intSeen)
        {
            m->i_ix = static_cast<uint32_t>(list[k].Register);
            intSeen = true;
        }
    }
    const uint8_t a = static_cast<uint8_t>(m->f_ix);
    const uint8_t b = static_cast<uint8_t>(m->i_ix);
    const char resultType = row.signature[0];
    if (resultType != 'F' && resultType != 'I')
        return -64;
    // The result takes over the register of the first argument of its kind, or the next free one
    // if there is none; the counter then stands just behind it.
    const uint32_t resultRegister = resultType == 'F' ? m->f_ix++ : m->i_ix++;
    AM_STD::log("Creating %s f:%d, i:%d at code pos %d\n", row.name, a, b, m->InstructionPointer);
    AM_STD::log("result register: %d\n", static_cast<int32_t>(resultRegister));
    const int32_t at = emit(resultType == 'F' ? Op::kCallF : Op::kCallI, a, b,
                            AM_ScriptOperand::ofPointer(row.data), resultType == 'F' ? 12 : 13);
    // emit() takes no handler, so it is added to the stored instruction, if there is one.
    if (at >= 0)
        m->code[at].handler = row.handler;
    // The enclosing expression sees the call as an operand held in the result register.
    AM_ScriptPreCode& e = entry();
    e.type = resultType == 'F' ? Pre::kFloatResult : Pre::kIntResult;
    e.reg = static_cast<uint8_t>(resultRegister);
    AM_STD::log("after function -> read: '%c' next: '%c'\n", here(), ahead());
    (void)call;
    return kGoOn;
}

// ------------------------------------------------------------------ objects

int32_t AM_ScriptCompiler::object(Call& call, const char* first)
{
    AM_STD::log("Object detected\n");
    if (call.declaring)
        return -1;
    char path[AM_ScriptMachine::kWordBytes] = {};
    size_t length = 0;
    auto append = [&](const char* piece)
    {
        const size_t n = std::strlen(piece);
        // Refuses a piece that would leave no room for the terminating zero, which is copied along
        // with it.
        if (length + n >= sizeof path)
            return false;
        std::memcpy(path + length, piece, n + 1);
        length += n;
        return true;
    };
    // One index register per path segment; -1 stands for a segment without an index.
    int8_t registers[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t segment = 0;
    if (!append(first))
        return AM_ScriptError::kWordTooLong;
    for (;;)
    {
        if (here() == '[')
        {
            ++m->textPosition;
            AM_ScriptResult index{1, 0};
            const int32_t rc = nested(AM_ScriptMode::kIndex, &index);
            if (rc < 0)
                return rc;
            if (segment < 8)
                registers[segment] = static_cast<int8_t>(index.Register);
            // The path keeps only a mark for the index: "a[i].b[2].c" becomes "a@.b@.c", with the
            // two index registers at places 0 and 1.
            if (!append("@"))
                return AM_ScriptError::kWordTooLong;
        }
        if (here() != '.')
        {
            // The first word must be followed by a point, directly or after its index; later
            // segments may end the path.
            if (segment == 0)
            {
                AM_STD::log("Huh? We should have a point here\n");
                return -26;
            }
            break;
        }
        ++m->textPosition;
        ++segment;
        if (!append("."))
            return AM_ScriptError::kWordTooLong;
        if (isDigit(here()))
            return -9;
        if (here() == '(')
            return -19;
        // A point followed by anything else ends the path, which then keeps that point as its last
        // character.
        if (!isIdentifierStart(here()))
            break;
        char part[AM_ScriptMachine::kWordBytes];
        const int32_t rc = readWord(part);
        if (rc < 0)
            return rc;
        if (!append(part))
            return AM_ScriptError::kWordTooLong;
    }
    if (!std::strchr(path, '.'))
        return -27;
    // A parenthesis, directly or after one blank, makes the path a method call; without it the
    // path is a value.
    if (here() == '(' || (isBlank(here()) && ahead() == '('))
        return method(call, path, registers);
    AMM_ObjectProperty* accessor = m->keyWords ? m->keyWords->findObject(path, here()) : nullptr;
    if (!accessor)
        return unresolved(path);
    // The indices are known only at run time, so the accessor gets the registers that will hold
    // them.
    std::memcpy(accessor->indices.registers, registers, sizeof registers);
    AM_ScriptPreCode& e = entry();
    e.type = accessor->valueType == 1 ? Pre::kIntObject : Pre::kFloatObject;
    e.value = AM_ScriptOperand::ofPointer(accessor);
    // The index registers are in the accessor, so the entry's own index field is not used for
    // them.
    e.indexRegister = 0;
    return kGoOn;
}

int32_t AM_ScriptCompiler::unresolved(const char* path)
{
    AM_STD::log("ERROR: object path '%s' names no module, parameter or method in Line %d\n", path,
                static_cast<int32_t>(m->line));
    return -68;
}

int32_t AM_ScriptCompiler::method(Call& call, const char* path, const int8_t* registers)
{
    (void)call;
    if (isBlank(here()))
        ++m->textPosition;
    AM_STD::log("find '%s' for function\n", path);
    AM_AudioObjectMethod* method = m->keyWords ? m->keyWords->findObjectFunction(path) : nullptr;
    if (!method)
        return unresolved(path);
    std::memcpy(method->indices.registers, registers, sizeof method->indices.registers);
    // The count includes the result; 16 or more becomes 0 and fails with -64 together with an
    // empty signature.
    const int32_t count = method->count < 16 ? method->count : 0;
    if (count < 1)
        return -64;
    amm_AccTypeList list;
    for (int32_t k = 1; k < count; ++k)
        if (!recordOf(method->signature[k], true, &list[k - 1]))
            return -64;
    list[count - 1] = AM_ScriptResult{-2, 0};
    ++m->textPosition; // the opening parenthesis
    const uint32_t floatBefore = m->f_ix;
    const uint32_t intBefore = m->i_ix;
    // With only a result in the signature there is nothing to compile: just blanks may stand
    // before the closing parenthesis, or -66 results.
    if (count < 2)
    {
        while (isBlank(here()))
            ++m->textPosition;
        if (here() != ')')
            return -66;
        ++m->textPosition;
    }
    else
    {
        const int32_t rc = nested(AM_ScriptMode::kArguments, list);
        if (rc < 0)
            return rc;
        if (m->NumArguments != count - 1)
            return -67;
    }
    // Back to the counters from before the arguments, without the search for a first argument that
    // call() makes.
    m->f_ix = floatBefore;
    m->i_ix = intBefore;
    const char resultType = method->signature[0];
    if (resultType != 'F' && resultType != 'I')
        return -64;
    const uint8_t a = static_cast<uint8_t>(m->f_ix);
    const uint8_t b = static_cast<uint8_t>(m->i_ix);
    // With f_ix at 2 and i_ix at 1, a float method gets 2 and 1 as its operands, returns its value
    // in float register 2 and leaves f_ix at 3.
    const uint32_t resultRegister = resultType == 'F' ? m->f_ix++ : m->i_ix++;
    emit(resultType == 'F' ? Op::kCallObjF : Op::kCallObjI, a, b,
         AM_ScriptOperand::ofPointer(method), resultType == 'F' ? 10 : 11);
    AM_ScriptPreCode& e = entry();
    e.type = resultType == 'F' ? Pre::kFloatResult : Pre::kIntResult;
    e.reg = static_cast<uint8_t>(resultRegister);
    AM_STD::log("after function -> read: '%c' next: '%c'\n", here(), ahead());
    return kGoOn;
}
