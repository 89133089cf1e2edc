// The PScript compiler: Compile_Scope reads script text one character at a
// time, builds the operands and operators of each statement in the PreCode
// list and hands them to the code generator at each statement end; control
// statements emit their own jumps. It calls itself for nested constructs,
// each call in a mode.
//
// Thread: the preset reader's.
#pragma once

#include "AudioModulesFrame/framework/AM_ScriptMachine.h"

#include <cstdint>

// Compile modes.
namespace AM_ScriptMode
{
constexpr int32_t kScript = 0;      // up to "?>" or the end of the text
constexpr int32_t kStatement = 1;   // one statement or one braced block
constexpr int32_t kParameters = 2;  // a function definition's parameter list
constexpr int32_t kIndex = 3;       // up to the closing bracket
constexpr int32_t kParenthesis = 4; // up to the closing parenthesis
constexpr int32_t kInitialiser = 6; // an array initialiser list
constexpr int32_t kArguments = 7;   // a call's argument list
} // namespace AM_ScriptMode

// Compile errors beyond those the language has always reported.
namespace AM_ScriptError
{
constexpr int32_t kCodeFull = -77;            // the code array holds no more instructions
constexpr int32_t kWordTooLong = -78;         // an identifier, number or path over 127 characters
constexpr int32_t kTooDeep = -79;             // constructs nested more than 64 deep
constexpr int32_t kFunctionNameTooLong = -80; // a function defined with over 63 characters
} // namespace AM_ScriptError

// Character classes of script text (ASCII only; other bytes are none).
namespace AM_ScriptText
{
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
inline bool isIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
inline bool isIdentifierChar(char c)
{
    return isIdentifierStart(c) || isDigit(c);
}
} // namespace AM_ScriptText

// Returns the characters consumed since its start, or a negative error code.
int32_t Compile_Scope(AM_ScriptMachine* machine, const char* text, int32_t mode,
                      AM_ScriptResult* result);

// The compiler's working parts over one machine's compile state.
class AM_ScriptCompiler
{
public:
    explicit AM_ScriptCompiler(AM_ScriptMachine* machine) : m(machine) {}

    int32_t compile(int32_t mode, AM_ScriptResult* result);

private:
    // What one compile call keeps for itself.
    struct Call
    {
        int32_t mode;
        AM_ScriptResult* result;
        int32_t start; // its first PreCode entry
        int32_t startPosition;
        uint32_t depth; // the scope level at entry
        bool elseAllowed = false;
        int32_t ifRegister = 0;
        bool prefixStep = false; // a prefix ++ or -- in this statement
        bool declaring = false;
        int32_t declaredType = -1;
        int32_t count = 0;      // values of a list
        bool braceOpen = false; // an initialiser list's opening brace
    };
    // A step's outcome: go on, leave the call with the characters consumed,
    // or fail with a code.
    enum : int32_t
    {
        kGoOn = 1,
        kReturn = 2
    };

    // Text.
    char at(int32_t position) const;
    char here() const { return at(m->textPosition); }
    char ahead(int32_t offset = 1) const { return at(m->textPosition + offset); }
    // The character at offset, or after one blank or tab there.
    char afterOneBlank(int32_t offset) const;
    bool endsHere() const;
    void newLine();

    // The main loop's steps (AM_ScriptCompiler.cpp).
    int32_t step(Call& call);
    // The end of the text or its "?>": kReturn for the whole script, which
    // logs a statement left without its semicolon; -50 inside a construct.
    int32_t scriptEnd(const Call& call);
    int32_t blanks(Call& call);
    int32_t comment();
    int32_t number(Call& call);
    int32_t punctuation(Call& call, char c);
    int32_t operatorChar(Call& call, char c);
    int32_t statementEnd(Call& call);
    int32_t closeParenthesis(Call& call);
    int32_t closeBracket(Call& call);
    int32_t openBrace(Call& call);
    int32_t closeBrace(Call& call);
    int32_t comma(Call& call);
    int32_t openParenthesis(Call& call);

    // Words (AM_ScriptCompilerWords.cpp).
    int32_t word(Call& call);
    int32_t readWord(char (&word)[AM_ScriptMachine::kWordBytes]);
    bool startsPath() const;
    int32_t variable(Call& call, AM_ScriptVariable* v);
    int32_t typeWord(Call& call, int32_t type);
    int32_t declaration(Call& call, const char* name);
    int32_t parameter(Call& call, AM_ScriptVariable* v);
    int32_t initialiser(Call& call);
    int32_t function(Call& call, const char* name);
    int32_t definition(Call& call, const char* name);
    int32_t call(Call& call, const AM_ScriptFunctionRow& row);
    int32_t object(Call& call, const char* first);
    int32_t method(Call& call, const char* path, const int8_t* registers);
    // Logs an object path that resolves to nothing, with the line; -68.
    int32_t unresolved(const char* path);

    // Statements (AM_ScriptCompilerStatements.cpp).
    int32_t keyword(Call& call, const char* word);
    // The start of an "if" or "for" up to its opening parenthesis: 0, or
    // the error.
    int32_t headOf(const Call& call);
    int32_t ifStatement(Call& call);
    int32_t elseStatement(Call& call);
    int32_t forStatement(Call& call);
    // The condition of a "for" (its register in conditionRegister), and its
    // body followed by its third part.
    int32_t forCondition(uint8_t* conditionRegister);
    int32_t forBodyAndStep();
    int32_t breakStatement(Call& call);
    int32_t returnStatement(Call& call);

    // Helpers.
    AM_ScriptPreCode& entry() { return m->PreCode[m->PrePointer]; }
    bool atStatementStart(const Call& call) const;
    // Opens the next entry as empty.
    void openEntry();
    void clearEntry(int32_t index);
    // The statement's entries become empty again.
    void resetStatement(Call& call);
    // Runs a nested compile from a fresh entry and returns to the current
    // one; the result of the nested call.
    int32_t nested(int32_t mode, AM_ScriptResult* result);
    int32_t emit(uint8_t opcode, uint8_t a, uint8_t b, AM_ScriptOperand operand, uint8_t kind);
    // Points a forward branch at the next instruction and logs it.
    void pointBranch(int32_t branch, const char* message);
    int32_t consumed(const Call& call) const { return m->textPosition - call.startPosition; }

    AM_ScriptMachine* m;
    char lastWord[AM_ScriptMachine::kWordBytes] = {};
};
