// The PScript compiler: compileAndRun, the main loop of Compile_Scope with
// its lexical rules, punctuation, operators and the endings of its modes.
#include "AudioModulesFrame/framework/AM_ScriptCompiler.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"

#include <cstring>

namespace
{

using namespace AM_ScriptText;
namespace Pre = AM_ScriptPre;
namespace Op = AM_ScriptOp;
using M = AM_ScriptMachine;

// An opcode at or above kCount is shown with the table's row at index kCount, so that table has to
// keep one extra row behind the real opcodes.
const char* opcodeName(uint32_t opcode)
{
    return AM_scriptOpcodes()[opcode < Op::kCount ? opcode : static_cast<uint32_t>(Op::kCount)]
        .name;
}

// Lists the code from index from up to, but not including, InstructionPointer. Branch operands are
// relative to the branch's own index, so the target is printed as their sum: a branch at 12 with
// operand 5 shows "(17)".
void listCode(const M* m, int32_t from)
{
    for (int32_t i = from; i < m->InstructionPointer; ++i)
    {
        const AM_ScriptInstruction& in = m->code[i];
        if (in.opcode == Op::kEndOfLine)
            AM_STD::log("%d:\t eol\n", i);
        else if (in.opcode >= Op::kBranch && in.opcode <= Op::kBranchFalse)
            AM_STD::log("%d:\t %s %d (%d)\n", i, opcodeName(in.opcode), in.operand.asInt(),
                        i + in.operand.asInt());
        else
            AM_STD::log("%d:\t %d %s %d\n", i, in.registerA, opcodeName(in.opcode), in.registerB);
    }
}

// The position after the next "?>" from position on, or the end of the
// text: where the reader goes on after a script that failed. The line ends
// passed over are counted into the machine's line (a CR LF or LF CR pair as
// one, as the compiler counts them), so that the reader's line count and
// the line of a later script's error stay right.
int32_t endOfScript(M* m, int32_t position)
{
    // A negative position would index before the text, so the search then begins at 0.
    int32_t p = position < 0 ? 0 : position;
    while (p < m->textLength && m->text[p])
    {
        const char c = m->text[p];
        const char n = p + 1 < m->textLength ? m->text[p + 1] : '\0';
        if (c == '?' && n == '>')
            return p + 2;
        // p moves on before the line end is looked at, so n is now the character at p. For CR LF
        // the line is counted once and the second step skips the LF; two LFs in a row count as two
        // lines.
        ++p;
        if (c == '\n' || c == '\r')
        {
            ++m->line;
            if ((c == '\n' && n == '\r') || (c == '\r' && n == '\n'))
                ++p;
        }
    }
    return p;
}

// Takes back what a failed compile made: its instructions and the
// functions and accessors it registered, so that nothing of it can run.
void rollBack(M* m, int32_t codeStart, AMM_ObjectAccessor* accessors, AM_Symbol* functions)
{
    // The slot at InstructionPointer itself is cleared as well, since a run's sentinel is written
    // there without being counted. The second bound keeps the loop within the code array when the
    // compile failed because the code was full.
    for (int32_t i = codeStart; i <= m->InstructionPointer && i <= M::kCodeSize; ++i)
        m->code[i] = AM_ScriptInstruction{};
    m->InstructionPointer = codeStart;
    // The two heads were read before the compile began, so they mark how far the lists are to be
    // taken back; what earlier scripts registered lies behind them and stays.
    if (m->keyWords)
        m->keyWords->releaseTo(accessors, functions);
}

} // namespace

// ------------------------------------------------------------ entry points

int32_t AM_ScriptMachine::parseTypeWord(const char* word)
{
    // The index of a word is its type number: float 0, int 1, const 2, string 3. Reordering the
    // list changes the numbers that callers get. The match is exact, so "Int" gives -1.
    static const char* const kWords[] = {"float", "int", "const", "string"};
    for (int32_t type = 0; type < 4; ++type)
        if (std::strcmp(word, kWords[type]) == 0)
            return type;
    return -1;
}

// Returns how many characters were passed over, blanks on both sides included, and puts the number
// in size, or 0 if there are no digits. For " 12 ]" it returns 4, the position of the bracket,
// with size 12. The caller has to check what stands there.
int32_t AM_ScriptMachine::parseArraySize(const char* text, int32_t* size)
{
    int32_t p = 0;
    while (isBlank(text[p]))
        ++p;
    char digits[9] = {};
    int32_t n = 0;
    // At most eight digits are taken, so the value stays at or below 99999999 and fits an int32_t.
    // A ninth digit is left unread and is what the returned position points at.
    while (n < 8 && isDigit(text[p]))
        digits[n++] = text[p++];
    *size = 0;
    if (n > 0)
        SScanf(digits, "%d", size);
    while (isBlank(text[p]))
        ++p;
    return p;
}

// Only the text pointer is set here. Reading goes on from the machine's current textPosition, with
// its textLength and line, so these have to be set beforehand, as compileAndRun does.
int32_t Compile_Scope(AM_ScriptMachine* machine, const char* text, int32_t mode,
                      AM_ScriptResult* result)
{
    if (!machine || !text)
        return 0;
    machine->text = text;
    return AM_ScriptCompiler(machine).compile(mode, result);
}

// Compiles one script behind the code already there, runs it, and returns the position in text
// where the reader goes on: just after "?>" or at the text's end. A failed script is not run, but
// a position is still returned rather than the error code. A negative length means up to the
// terminating zero.
int32_t AM_ScriptMachine::compileAndRun(AM_ScriptMachine* m, const char* text, int32_t line,
                                        int32_t length)
{
    if (!m || !text)
        return 0;
    // The usable length ends at the first zero byte even if length is larger, so at() can rely on
    // textLength alone.
    int32_t bounded = 0;
    while ((length < 0 || bounded < length) && text[bounded])
        ++bounded;
    m->text = text;
    m->textLength = bounded;
    m->line = static_cast<uint32_t>(line);
    m->textPosition = 0;
    m->PrePointer = 0;
    for (AM_ScriptPreCode& entry : m->PreCode)
        entry = AM_ScriptPreCode{Pre::kEmpty, 0, 0, 0, AM_ScriptOperand::ofInt(0)};
    // No position equals -1, so at() reads the text as it stands until a position is set here.
    m->semicolonAt = -1;
    m->codeFull = false;
    m->functionDefined = false;
    m->hasFunctionResult = false;
    m->nesting = 0;
    // These four values are the state to return to. They have to be taken before Compile_Scope,
    // which adds instructions, scopes, functions and accessors.
    const int32_t start = m->InstructionPointer;
    const uint32_t scope = m->scopeLevel;
    AMM_ObjectAccessor* accessors = m->keyWords ? m->keyWords->getAccessors() : nullptr;
    AM_Symbol* functions = m->keyWords ? m->keyWords->getFunctions() : nullptr;

    int32_t code = Compile_Scope(m, text, AM_ScriptMode::kScript, nullptr);
    // Closes the blocks that are still open, whether the script ended inside one or an error broke
    // off the compile there, so the next script starts at the same scope level.
    while (m->scopeLevel > scope)
        leaveScope(m);
    // This goes to the machine's own emit, which does not set codeFull, so the result is checked
    // here. Without the check a script that just filled the code would go on to run.
    if (code >= 0 &&
        m->emit(Op::kEndOfLine, 0, 0, AM_ScriptOperand::ofInt(static_cast<int32_t>(m->line))) < 0)
        code = AM_ScriptError::kCodeFull;
    if (code < 0)
    {
        // The message has to come before endOfScript, which moves the line on to the end of the
        // failed script.
        AM_STD::log("Error in Line %d: Code %d\n", static_cast<int32_t>(m->line), code);
        rollBack(m, start, accessors, functions);
        return endOfScript(m, m->textPosition);
    }
    // The run's sentinel, not counted: the next script is written over it.
    AM_ScriptInstruction& stop = m->code[m->InstructionPointer];
    stop = AM_ScriptInstruction{};
    stop.opcode = Op::kStop;
    stop.kind = 16;
    listCode(m, start);
    m->run(start, m->InstructionPointer);
    return m->textPosition;
}

// ------------------------------------------------------------- the loop

char AM_ScriptCompiler::at(int32_t position) const
{
    // Outside the text the answer is 0, the same as at its end. That is why the callers can look
    // ahead by one or two characters without checking bounds.
    if (position < 0 || position >= m->textLength)
        return 0;
    // At semicolonAt a semicolon is read whatever the text holds there, which lets a statement end
    // at a character that is not one. The text itself is not changed.
    return position == m->semicolonAt ? ';' : m->text[position];
}

// Skips one blank at most: for " (" the answer is '(', for two blanks and '(' it is the second
// blank.
char AM_ScriptCompiler::afterOneBlank(int32_t offset) const
{
    const char c = ahead(offset);
    return isBlank(c) ? ahead(offset + 1) : c;
}

bool AM_ScriptCompiler::endsHere() const
{
    return here() == 0;
}

// Expects to stand on a line end. CR LF and LF CR are one line, but LF LF is two, because the
// second character has to differ from the first to be skipped.
void AM_ScriptCompiler::newLine()
{
    const char c = here();
    ++m->textPosition;
    ++m->line;
    const char n = here();
    if ((c == '\n' && n == '\r') || (c == '\r' && n == '\n'))
        ++m->textPosition;
}

// Repeats step() until it gives something other than kGoOn. An ending by kReturn is turned into
// the value of consumed(); any other outcome is an error code and is passed on as it is. The
// constructs inside a script come back here through nested(), so calls of this function stack up.
int32_t AM_ScriptCompiler::compile(int32_t mode, AM_ScriptResult* result)
{
    // Each level of nesting in the script costs native stack, so the depth is limited. The check
    // stands before the increment, so the early return leaves the counter balanced.
    if (m->nesting >= AM_ScriptMachine::kMaxCompileNesting)
    {
        AM_STD::log("ERROR: script constructs nested too deeply in Line %d\n",
                    static_cast<int32_t>(m->line));
        return AM_ScriptError::kTooDeep;
    }
    ++m->nesting;
    // Only a whole script starts from nothing. The inner modes share the entries and register
    // counters with the expression around them, and a reset would wipe its pending operands.
    if (mode == AM_ScriptMode::kScript)
    {
        m->inFunctionBody = 0;
        m->inLoop = 0;
        m->PrePointer = 0;
        m->f_ix = 0;
        m->i_ix = 0;
        m->definedFunction = nullptr;
        clearEntry(0);
    }
    // Taken after the reset above, so a script's start is entry 0. start tells which entries
    // belong to this call, and depth is the scope level against which closing braces and statement
    // ends are measured.
    Call call{mode, result, m->PrePointer, m->textPosition, m->scopeLevel};
    int32_t outcome = kGoOn;
    while (outcome == kGoOn)
        outcome = step(call);
    --m->nesting;
    return outcome == kReturn ? consumed(call) : outcome;
}

// Handles one construct at the text position. Gives kGoOn to be called again, kReturn when this
// call's mode has ended, or an error code. Each branch has to move the position on or end the
// call, or compile() would loop forever.
int32_t AM_ScriptCompiler::step(Call& call)
{
    // emit() only sets the flag and its callers need not look at the result; the failure surfaces
    // here. Even after the last statement there is one more step, the one that meets the script's
    // end, so the flag is not missed.
    if (m->codeFull)
    {
        AM_STD::log("ERROR: no room for more instructions in Line %d\n",
                    static_cast<int32_t>(m->line));
        return AM_ScriptError::kCodeFull;
    }
    // The limits are tested once per construct, not at each entry or register taken, so a single
    // construct can go a little past them before the next step stops it.
    if (m->PrePointer >= AM_ScriptMachine::kPreCodeEntries)
        return -34;
    if (m->i_ix >= static_cast<uint32_t>(AM_ScriptMachine::kRegisters))
        return -35;
    if (m->f_ix >= static_cast<uint32_t>(AM_ScriptMachine::kRegisters))
        return -36;
    const char c = here();
    if (endsHere())
        return scriptEnd(call);
    if (isBlank(c))
        return blanks(call);
    if (c == '\n' || c == '\r')
    {
        newLine();
        return kGoOn;
    }
    // Tested before the parameter check and the operators: a comment may stand inside a parameter
    // list, and its slash is not taken for a division.
    if (c == '/' && (ahead() == '/' || ahead() == '*'))
        return comment();
    // In a parameter list only a name, a type word or the closing parenthesis may start here; a
    // digit or an operator ends the compile with -71.
    if (call.mode == AM_ScriptMode::kParameters && !isIdentifierStart(c) && c != ')')
    {
        AM_STD::log("parsing into Compile_FunctionArgs: '%c' '%c'\n", c, ahead());
        return -71;
    }
    // Where char is signed, bytes from 128 up are negative and would pass for control characters;
    // the cast keeps them out of this test. A control character is only logged here, then goes on
    // to punctuation(), which skips it.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127)
        AM_STD::log("Ouch, read character %d on line %d\n", static_cast<int32_t>(byte),
                    static_cast<int32_t>(m->line));
    else if (c == '"' || c == '\'')
    {
        AM_STD::log(c == '"' ? "oh, a constant integer array" : "oh, an integer constant");
        ++m->textPosition;
        return kGoOn;
    }
    else if (c == '?')
    {
        if (ahead() != '>')
        {
            AM_STD::log("Conditional Operator not yet implemented. Line %d\n",
                        static_cast<int32_t>(m->line));
            ++m->textPosition;
            return kGoOn;
        }
        // If the script may not end here the position stays on the "?>", so endOfScript finds this
        // one and not that of a later script.
        const int32_t ended = scriptEnd(call);
        if (ended != kReturn)
            return ended;
        AM_STD::log("finished compile in Line %d\n", static_cast<int32_t>(m->line));
        m->textPosition += 2;
        return kReturn;
    }
    else if (isIdentifierStart(c))
        return word(call);
    else if (isDigit(c) || (c == '.' && isDigit(ahead())))
        return number(call);
    return punctuation(call, c);
}

// Serves both the "?>" and the end of the text. Inside a parenthesis, an index, a list or a
// statement that is still open, either one is error -50.
int32_t AM_ScriptCompiler::scriptEnd(const Call& call)
{
    if (call.mode != AM_ScriptMode::kScript)
        return -50;
    // Only a semicolon writes a statement: one the script's end cuts off is
    // not run, which the designer would otherwise not learn.
    const AM_ScriptPreCode& first = m->PreCode[call.start];
    if (m->PrePointer != call.start || first.type != Pre::kEmpty || first.op != 0)
        AM_STD::log("ERROR: the statement before the script's end in Line %d has no ';', so it "
                    "is not run\n",
                    static_cast<int32_t>(m->line));
    return kReturn;
}

int32_t AM_ScriptCompiler::blanks(Call& call)
{
    while (isBlank(here()))
        ++m->textPosition;
    if (endsHere())
        return scriptEnd(call);
    return kGoOn;
}

int32_t AM_ScriptCompiler::comment()
{
    const int32_t start = m->textPosition;
    // The line is kept because newLine() raises the machine's count inside the comment, while the
    // messages below name the line where it opened.
    const int32_t line = static_cast<int32_t>(m->line);
    const bool block = ahead() == '*';
    // A comment ends before a "?>": the text after it is the preset's
    // again, which the preset reader (and the preset's state check, which
    // ends a script at its first "?>") reads as lines, so a comment that ran
    // on would take those lines for script.
    const auto scriptEnds = [this]() { return here() == '?' && ahead() == '>'; };
    m->textPosition += 2;
    if (!block)
    {
        // The character after the slashes belongs to the comment, even a
        // line end (counted as one), so "//" at a line end takes in the
        // next line.
        if (here() == '\n' || here() == '\r')
            newLine();
        else if (!endsHere() && !scriptEnds())
            ++m->textPosition;
        // The line end is left in place, and the next step counts it. A "?>" is left too, so that
        // step ends the script there.
        while (!endsHere() && here() != '\n' && here() != '\r' && !scriptEnds())
            ++m->textPosition;
    }
    else
    {
        while (!endsHere() && !(here() == '*' && ahead() == '/') && !scriptEnds())
        {
            if (here() == '\n' || here() == '\r')
                newLine();
            else
                ++m->textPosition;
        }
        // The loop stops at the closing mark, at "?>" or at the text's end. Only the first is
        // stepped over; the script then goes on to its regular end in the other cases.
        if (here() == '*' && ahead() == '/')
            m->textPosition += 2;
        else
            AM_STD::log("ERROR: the comment opened with /* in Line %d is not closed before the "
                        "script's end\n",
                        line);
    }
    AM_STD::log("Commented out %d chars in line %d!\n", m->textPosition - start, line);
    return kGoOn;
}

// Puts a constant into the current entry, which must not have an operand yet: "2 3" gives -10,
// because no operator opened a new entry between them. The sign is not read here; a minus is a
// prefix operator with an entry of its own.
int32_t AM_ScriptCompiler::number(Call& call)
{
    (void)call;
    AM_ScriptPreCode& e = entry();
    if (e.type != Pre::kEmpty)
    {
        AM_STD::log("number after '%s' in Line %d\n", lastWord, static_cast<int32_t>(m->line));
        return -10;
    }
    char digits[AM_ScriptMachine::kWordBytes];
    int32_t n = 0;
    bool point = false;
    for (char c = here(); isDigit(c) || c == '.'; c = here())
    {
        if (c == '.' && point)
            return -7;
        point = point || c == '.';
        // Leaves space for the terminating zero and for the '0' put before a leading point.
        if (n >= AM_ScriptMachine::kWordBytes - 2)
            return AM_ScriptError::kWordTooLong;
        // Gives SScanf a digit before the point: ".5" is read as "0.5".
        if (n == 0 && c == '.')
            digits[n++] = '0';
        digits[n++] = c;
        ++m->textPosition;
    }
    digits[n] = 0;
    if (here() == 'f')
    {
        // The suffix needs a point: "2.0f" and "2.f" are floats, "2f" is error -8.
        if (!point)
            return -8;
        ++m->textPosition;
    }
    // The point alone decides the type: "3" is an int constant, "3." a float constant.
    if (point)
    {
        float value = 0.0f;
        SScanf(digits, "%f", &value);
        e.type = Pre::kFloatConstant;
        e.value = AM_ScriptOperand::ofFloat(value);
    }
    else
    {
        int32_t value = 0;
        SScanf(digits, "%d", &value);
        e.type = Pre::kIntConstant;
        e.value = AM_ScriptOperand::ofInt(value);
    }
    return kGoOn;
}

// ------------------------------------------------- punctuation, operators

int32_t AM_ScriptCompiler::punctuation(Call& call, char c)
{
    // The position still stands on c when a handler is called, and each handler steps over it
    // itself. On an error it stays there or nearby, which is where endOfScript begins to search.
    switch (c)
    {
        // A point followed by a digit went to number() already, so this one starts no constant.
        case '.':
            return -25;
        case '[':
            return -6;
        case ']':
            return closeBracket(call);
        case '(':
            return openParenthesis(call);
        case ')':
            return closeParenthesis(call);
        case '{':
            return openBrace(call);
        case '}':
            return closeBrace(call);
        case ',':
            return comma(call);
        case ';':
            return statementEnd(call);
        case '*':
        case '/':
        case '+':
        case '-':
        case '<':
        case '>':
        case '=':
        case '!':
            return operatorChar(call, c);
        default:
            // An unknown character does not fail the script: it is logged and skipped.
            AM_STD::log("ERROR: Unknown instruction in Line %d: '%c'\n",
                        static_cast<int32_t>(m->line), c);
            ++m->textPosition;
            return kGoOn;
    }
}

namespace
{

// A variable, an element or an object: what assignments and steps need.
bool assignable(uint8_t type)
{
    // Relies on the numeric order of the types: one added below kIntElement becomes assignable
    // without further change.
    return type <= Pre::kIntElement || type == Pre::kFloatObject || type == Pre::kIntObject;
}

// The operator text at c (and n): its opcode, length, and the error of a
// missing left operand (0: none).
struct OperatorText
{
    uint8_t opcode;
    int32_t length;
    int32_t missing;
};

// The two-character form is tried first, so "<=" is not split into '<' and '='. Only characters
// that punctuation() sends to operatorChar() may come in, since the default branch treats all
// others as '!'.
OperatorText operatorOf(char c, char n)
{
    switch (c)
    {
        case '*':
            return n == '=' ? OperatorText{Op::kMulAssign, 2, 0} : OperatorText{Op::kMul, 1, -32};
        case '/':
            return n == '=' ? OperatorText{Op::kDivAssign, 2, 0} : OperatorText{Op::kDiv, 1, -33};
        case '+':
            return n == '+'   ? OperatorText{Op::kPostIncF, 2, 0}
                   : n == '=' ? OperatorText{Op::kAddAssign, 2, 0}
                              : OperatorText{Op::kAdd, 1, -30};
        case '-':
            // A lone minus carries no error for a missing operand, because operatorChar() has made
            // it a negation before this table is asked.
            return n == '-'   ? OperatorText{Op::kPostDecF, 2, 0}
                   : n == '=' ? OperatorText{Op::kSubAssign, 2, 0}
                              : OperatorText{Op::kSub, 1, 0};
        case '<':
            return n == '<'   ? OperatorText{Op::kShiftLeft, 2, 0}
                   : n == '=' ? OperatorText{Op::kLessEqual, 2, 0}
                              : OperatorText{Op::kLess, 1, 0};
        case '>':
            return n == '>'   ? OperatorText{Op::kShiftRight, 2, 0}
                   : n == '=' ? OperatorText{Op::kGreaterEqual, 2, 0}
                              : OperatorText{Op::kGreater, 1, 0};
        case '=':
            return n == '=' ? OperatorText{Op::kEqual, 2, 0} : OperatorText{Op::kAssign, 1, -42};
        default: // '!'
            return n == '=' ? OperatorText{Op::kNotEqual, 2, 0} : OperatorText{0, 1, -59};
    }
}

} // namespace

// An operator is stored with its left operand, and a new entry is opened for the right one. "2 +
// 3;" gives entry 0 with 2 and kAdd, and entry 1 with 3, which statementEnd() marks kWanted.
// Nothing is written until the expression closes.
int32_t AM_ScriptCompiler::operatorChar(Call& call, char c)
{
    AM_ScriptPreCode& e = entry();
    const char n = ahead();
    if (e.type == Pre::kEmpty)
    {
        // Prefix operators stand where no operand is yet.
        uint8_t prefix = 0;
        int32_t length = 1;
        // Tested before the single minus, so "--" in front of an operand is one step and not two
        // negations.
        if ((c == '+' || c == '-') && n == c)
        {
            prefix = c == '+' ? Op::kPreIncF : Op::kPreDecF;
            length = 2;
            AM_STD::log(c == '+' ? "PreInc!\n" : "PreDec!\n");
            call.prefixStep = true;
        }
        else if (c == '-')
        {
            prefix = Op::kNegF;
            AM_STD::log("Negative!\n");
        }
        else if (c == '!' && n != '=')
        {
            prefix = Op::kNotF;
            AM_STD::log("Not!\n");
        }
        // A prefix takes a whole entry without a value: "-2" becomes a kPrefix entry with kNegF,
        // then an entry with 2. Zero stands for no prefix, and the character is then treated as an
        // infix operator.
        if (prefix)
        {
            e.type = Pre::kPrefix;
            e.op = prefix;
            m->textPosition += length;
            openEntry();
            return kGoOn;
        }
    }
    const OperatorText text = operatorOf(c, n);
    // An operator such as '*' with nothing to its left ends here: "* 3" gives -32.
    if (e.type == Pre::kEmpty && text.missing)
        return text.missing;
    if (c == '!' && n != '=')
        return -59;
    m->textPosition += text.length;
    if (text.opcode == Op::kPostIncF || text.opcode == Op::kPostDecF)
    {
        if (!assignable(e.type))
            return -29;
        // The old value takes part in the expression; the variable is
        // stepped after the statement.
        const AM_ScriptPreCode copy = e;
        // e still names the old entry, while entry() after openEntry() is the new one. For "i++ +
        // 1" the first entry holds i with kPostIncF, the second i again, which then takes kAdd,
        // and the third the 1.
        e.op = text.opcode;
        openEntry();
        entry() = copy;
        entry().op = 0;
        return kGoOn;
    }
    const uint32_t kind = AM_scriptOpcodes()[text.opcode].kind;
    if (kind == AM_ScriptOpKind::kAssignment || kind == AM_ScriptOpKind::kCompound)
    {
        if (!assignable(e.type))
            return -31;
        call.declaring = false;
    }
    e.op = text.opcode;
    openEntry();
    return kGoOn;
}

// Compiles a grouped expression by a nested call and makes its result register the operand of the
// current entry. An operand directly before the parenthesis, as in "2 (3)", is error -21.
int32_t AM_ScriptCompiler::openParenthesis(Call& call)
{
    (void)call;
    AM_ScriptPreCode& e = entry();
    if (e.type != Pre::kEmpty)
    {
        AM_STD::log("Parenthesis on ByteCodeType %d\n", e.type);
        return -21;
    }
    if (e.op > 1)
    {
        AM_STD::log("Err: PreCode[ %d ].opcode = %d - %s\n", m->PrePointer, e.op, opcodeName(e.op));
        return -22;
    }
    AM_STD::log("okay, going into Parens\n");
    ++m->textPosition;
    // The type -1 stands for no value. If the nested call leaves it so, there is no register to
    // use and the compile ends with -55.
    AM_ScriptResult result{-1, 0};
    const int32_t rc = nested(AM_ScriptMode::kParenthesis, &result);
    if (rc < 0)
        return rc;
    if (result.RegisterType == -1)
        return -55;
    // nested() has put PrePointer back, so this is the entry on which the parenthesis opened. Type
    // 1 is int, as in parseTypeWord; the others are taken as float.
    AM_ScriptPreCode& filled = entry();
    filled.type = result.RegisterType == 1 ? Pre::kIntResult : Pre::kFloatResult;
    filled.reg = static_cast<uint8_t>(result.Register);
    return kGoOn;
}

int32_t AM_ScriptCompiler::closeParenthesis(Call& call)
{
    if (call.mode == AM_ScriptMode::kParameters)
    {
        AM_STD::log("returning from Compile_Scope in line %d\n", static_cast<int32_t>(m->line));
        ++m->textPosition;
        return kReturn;
    }
    if (call.mode != AM_ScriptMode::kParenthesis && call.mode != AM_ScriptMode::kArguments)
        return -24;
    ++m->textPosition;
    if (call.mode == AM_ScriptMode::kArguments)
    {
        if (m->PrePointer == call.start && entry().op >= 17)
        {
            m->NumArguments = 0;
            return kReturn;
        }
    }
    else
        AM_STD::log("Compile_Parenthesis startPointer: %d PrePointer: %d IP: %d\n", call.start,
                    m->PrePointer, m->InstructionPointer);
    bool arguments = false;
    // Entries that carry an operator keep it; those without one end a value and are marked and
    // counted. In "(2 + 3)" only the entry with 3 is marked. For the arguments "(1, 2)" comma()
    // has marked and counted the first, so this adds the second and the count is 2.
    for (int32_t i = call.start; i <= m->PrePointer; ++i)
    {
        AM_ScriptPreCode& e = m->PreCode[i];
        if (call.mode == AM_ScriptMode::kArguments && e.op <= 1)
        {
            e.op = Pre::kArgument;
            ++call.count;
        }
        else if (call.mode == AM_ScriptMode::kParenthesis && e.op < 3)
        {
            e.op = Pre::kWanted;
            ++call.count;
            AM_STD::log("PreCode[ %d ].opcode = %d\n", i, e.op);
        }
        arguments = arguments || e.op == Pre::kArgument;
    }
    if (arguments)
        AM_STD::log("found %d x amm_AccTypeList\n", call.count);
    // Writing starts at this call's first entry, so the pending entries of the expression around
    // it are not written yet.
    AM_ScriptMachine::writeCode(m, call.start, call.result);
    AM_STD::log("Compile_Parenthesis after Write startPointer: %d PrePointer: %d IP: %d\n",
                call.start, m->PrePointer, m->InstructionPointer);
    // The count goes back through the machine, since kReturn only tells that the mode has ended.
    m->NumArguments = call.count;
    return kReturn;
}

// Ends an index expression. The caller must have passed a result, since that is how it learns the
// register in which the index lies.
int32_t AM_ScriptCompiler::closeBracket(Call& call)
{
    if (call.mode != AM_ScriptMode::kIndex)
        return -17;
    entry().op = Pre::kWanted;
    if (!call.result)
        return -18;
    AM_ScriptMachine::writeCode(m, call.start, call.result);
    ++m->textPosition;
    return kReturn;
}

int32_t AM_ScriptCompiler::openBrace(Call& call)
{
    // The first brace of an initialiser opens its list and no scope. A second one, or one after a
    // value, falls through to -37.
    if (call.mode == AM_ScriptMode::kInitialiser && call.count == 0 && !call.braceOpen)
    {
        call.braceOpen = true;
        ++m->textPosition;
        return kGoOn;
    }
    const bool statementMode =
        call.mode == AM_ScriptMode::kScript || call.mode == AM_ScriptMode::kStatement;
    if (!statementMode || !atStatementStart(call))
        return -37;
    // Raises the scope level above call.depth, by which closeBrace() and statementEnd() tell that
    // a block of this call is open.
    AM_ScriptMachine::enterScope(m);
    AM_STD::log("{ in line %d PrePointer %d\n", static_cast<int32_t>(m->line), m->PrePointer);
    ++m->textPosition;
    return kGoOn;
}

int32_t AM_ScriptCompiler::closeBrace(Call& call)
{
    if (call.mode == AM_ScriptMode::kInitialiser)
    {
        AM_ScriptPreCode& e = entry();
        // "{}" is a valid empty list: nothing is written and the count is 0. After a comma the
        // empty entry is an error instead, so "{1, }" gives -41.
        if (e.type == Pre::kEmpty && call.count == 0)
            m->NumArguments = 0;
        else
        {
            if (e.type == Pre::kEmpty || e.type == Pre::kFloatArray || e.type == Pre::kIntArray ||
                e.type >= 16)
                return -41;
            e.op = Pre::kWanted;
            // The commas counted the values before them and the brace counts the last: "{1, 2}"
            // gives 1 + 1 = 2.
            ++call.count;
            AM_ScriptMachine::writeCode(m, call.start, call.result);
            m->NumArguments = call.count;
        }
        ++m->textPosition;
        return kReturn;
    }
    const bool statementMode =
        call.mode == AM_ScriptMode::kScript || call.mode == AM_ScriptMode::kStatement;
    // A brace closes only a block that this call opened.
    if (!statementMode || !atStatementStart(call) || m->scopeLevel <= call.depth)
        return -38;
    AM_STD::log("} in line %d PrePointer %d\n", static_cast<int32_t>(m->line), m->PrePointer);
    AM_ScriptMachine::leaveScope(m);
    AM_STD::log("closing scope... line %d\n", static_cast<int32_t>(m->line));
    ++m->textPosition;
    // A block counts as one statement. Called at level 1, its '{' makes 2 and its '}' brings back
    // 1, which ends the call; an inner block only goes from 3 to 2 and reading goes on.
    if (call.mode == AM_ScriptMode::kStatement && m->scopeLevel == call.depth)
    {
        AM_STD::log("returning from Compile_Scope in line %d\n", static_cast<int32_t>(m->line));
        return kReturn;
    }
    return kGoOn;
}

// Separates values in an initialiser or an argument list. The values stay in their entries, and
// the closing brace or parenthesis writes them all at once.
int32_t AM_ScriptCompiler::comma(Call& call)
{
    if (call.mode != AM_ScriptMode::kInitialiser && call.mode != AM_ScriptMode::kArguments)
        return -39;
    if (!call.result)
        return -40;
    AM_ScriptPreCode& e = entry();
    if (call.mode == AM_ScriptMode::kInitialiser &&
        (e.type == Pre::kEmpty || e.type == Pre::kFloatArray || e.type == Pre::kIntArray ||
         e.type >= 16))
        return -41;
    e.op = call.mode == AM_ScriptMode::kArguments ? Pre::kArgument : Pre::kWanted;
    ++call.count;
    openEntry();
    ++m->textPosition;
    return kGoOn;
}

int32_t AM_ScriptCompiler::statementEnd(Call& call)
{
    if (call.mode != AM_ScriptMode::kScript && call.mode != AM_ScriptMode::kStatement)
        return -28;
    // Marks the last operand's value as wanted, but an operation already set on the entry is kept.
    if (entry().op == 0)
        entry().op = Pre::kWanted;
    const bool empty = m->PrePointer == call.start && m->PreCode[call.start].type == Pre::kEmpty;
    // A lone ';' writes nothing, unless the caller passed a result: then writeCode still runs and
    // an end of line is still emitted.
    if (empty && !call.result)
        AM_STD::log("nothing to write in Line %d\n", static_cast<int32_t>(m->line));
    else
    {
        AM_ScriptMachine::writeCode(m, call.start, call.result);
        // The instruction carries the script line as its operand, so the line is known in the code
        // as well.
        emit(Op::kEndOfLine, 0, 0, AM_ScriptOperand::ofInt(static_cast<int32_t>(m->line)), 16);
    }
    // Has to follow writeCode, which reads the entries that are cleared here.
    resetStatement(call);
    ++m->textPosition;
    // Within an open block the level is above call.depth, so in "{ a; b; }" neither semicolon ends
    // the call; the brace does.
    if (call.mode == AM_ScriptMode::kStatement && m->scopeLevel == call.depth)
    {
        AM_STD::log("returning from Compile_Scope after ; in line %d\n",
                    static_cast<int32_t>(m->line));
        return kReturn;
    }
    return kGoOn;
}

// ---------------------------------------------------------------- helpers

bool AM_ScriptCompiler::atStatementStart(const Call& call) const
{
    // Any operand or operator makes this false; after a prefix minus, for instance, PrePointer is
    // already one past the start.
    const AM_ScriptPreCode& e = m->PreCode[m->PrePointer];
    return m->PrePointer == call.start && e.type == Pre::kEmpty && e.op == 0;
}

void AM_ScriptCompiler::clearEntry(int32_t index)
{
    if (index >= 0 && index < AM_ScriptMachine::kPreCodeRoom)
        m->PreCode[index] = AM_ScriptPreCode{Pre::kEmpty, 0, 0, 0, AM_ScriptOperand::ofInt(0)};
}

void AM_ScriptCompiler::openEntry()
{
    // The limit check before each character stops the compile long before
    // the room ends; the last entry is reused rather than overrun.
    if (m->PrePointer + 1 < AM_ScriptMachine::kPreCodeRoom)
        ++m->PrePointer;
    // The slot may still hold what an earlier nested call left, since nested() moves PrePointer
    // back without clearing the entries above it.
    clearEntry(m->PrePointer);
}

void AM_ScriptCompiler::resetStatement(Call& call)
{
    // Starts at the call's own first entry: those below belong to the expression that is still
    // open around it.
    for (int32_t i = call.start; i <= m->PrePointer; ++i)
        clearEntry(i);
    m->PrePointer = call.start;
    // Registers are handed out from 0 again, so no value may be expected to last in a register
    // from one statement to the next.
    m->f_ix = 0;
    m->i_ix = 0;
    call.prefixStep = false;
    call.declaring = false;
    call.declaredType = -1;
}

// Compiles an inner construct in the entries above the current one: opened at entry 2, it uses 3
// and up, and PrePointer is 2 again afterwards, on errors too. The register counters are not put
// back here, so the register with the inner result is not given away.
int32_t AM_ScriptCompiler::nested(int32_t mode, AM_ScriptResult* result)
{
    const int32_t saved = m->PrePointer;
    if (saved + 1 >= AM_ScriptMachine::kPreCodeEntries)
        return -34;
    ++m->PrePointer;
    clearEntry(m->PrePointer);
    const int32_t rc = compile(mode, result);
    m->PrePointer = saved;
    return rc;
}

// Within the compiler instructions should go through here and not straight to the machine's emit,
// because this sets codeFull and step() then ends the compile, even if the caller ignores the -1
// or other negative result.
int32_t AM_ScriptCompiler::emit(uint8_t opcode, uint8_t a, uint8_t b, AM_ScriptOperand operand,
                                uint8_t kind)
{
    const int32_t at = m->emit(opcode, a, b, operand, kind);
    if (at < 0)
        m->codeFull = true;
    return at;
}
