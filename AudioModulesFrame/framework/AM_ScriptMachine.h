// The PScript machine: its instruction record, the opcode table, the
// built-in functions and the machine record that holds a preset text's
// variables, code, registers and compile state.
//
// The code is threaded: every instruction carries its handler's address. A
// handler does its work and either continues the chain (it moves the
// instruction pointer and the chain goes on with the handler it now points
// at) or ends it by returning without continuing. The chain runs in a loop
// here rather than by handlers calling each other, so that no chain grows
// the native stack.
//
// Scripts come from preset texts and song states, so every run is bounded:
// 100,000 instruction chains, a step budget over the machine's life, at most
// 64 nested function calls; integer division by zero gives 0 with a log line
// and float-to-int conversions saturate.
//
// Thread: the thread that parses the preset text.
#pragma once

#include "AudioModulesFrame/framework/AM_ScriptSymbols.h"

#include <bit>
#include <cstdint>
#include <cstring>

// Opcodes by row of the opcode table. Groups of four come in the variant
// order float-float, int-int, float-int, int-float.
namespace AM_ScriptOp
{
enum : uint8_t
{
    kEndOfLine = 0,
    kStop = 1,
    kNop = 2,
    kJump = 3,
    kBranch = 4,
    kBranchTrue = 5,
    kBranchFalse = 6,
    kJSR = 7,
    kRTS = 8,
    kLoadF = 9,
    kLoadI = 10,
    kLoadFArray = 11,
    kLoadIArray = 12,
    kLoadConstF = 13,
    kLoadConstI = 14,
    kLoadObjF = 15,
    kLoadObjI = 16,
    kStoreF = 17,
    kStoreI = 18,
    kStoreFArray = 19,
    kStoreIArray = 20,
    kStoreObjF = 21,
    kStoreObjI = 22,
    kResult = 23,
    kResultArgument = 24,
    kPreIncF = 25,
    kPreDecF = 27,
    kNegF = 29,
    kNotF = 31,
    kComplementF = 33,
    kMoveFF = 37,
    kMoveII = 38,
    kMoveFI = 39,
    kMoveIF = 40,
    kMul = 41,
    kDiv = 45,
    kMod = 49,
    kAdd = 53,
    kSub = 57,
    kShiftLeft = 61,
    kShiftRight = 65,
    kLess = 69,
    kLessEqual = 73,
    kGreater = 77,
    kGreaterEqual = 81,
    kEqual = 85,
    kNotEqual = 89,
    kAnd = 93,
    kXor = 97,
    kOr = 101,
    kLogicalAnd = 105,
    kLogicalOr = 109,
    kConditional = 113,
    kAlternative = 117,
    kPostIncF = 121,
    kPostDecF = 123,
    kAssign = 125,
    kAddAssign = 129,
    kSubAssign = 133,
    kMulAssign = 137,
    kDivAssign = 141,
    kModAssign = 145,
    kAndAssign = 149,
    kOrAssign = 153,
    kXorAssign = 157,
    kShiftLeftAssign = 161,
    kShiftRightAssign = 165,
    kCallF = 169,
    kCallI = 170,
    kCallObjF = 171,
    kCallObjI = 172,
    kDone = 173,
    kCount = 174
};
} // namespace AM_ScriptOp

// Opcode kinds.
namespace AM_ScriptOpKind
{
constexpr uint32_t kControl = 0;
constexpr uint32_t kValue = 1;
constexpr uint32_t kAssignment = 2;
constexpr uint32_t kCompound = 3;
constexpr uint32_t kStep = 4;
} // namespace AM_ScriptOpKind

struct AM_ScriptOpcodeRow
{
    uint32_t opcode;
    uint32_t kind;
    uint32_t twoOperand;
    uint32_t precedence; // lower binds tighter; 13 result requests, 0 consumed
    AM_ScriptHandler handler;
    char name[32];
};

// The opcode table: kCount rows indexed by opcode, then the end row.
const AM_ScriptOpcodeRow* AM_scriptOpcodes();
// The built-in functions, ended by the row named "!".
const AM_ScriptFunctionRow* AM_scriptBuiltins();

// The handlers of calls, which the opcode table and the compiler share: a
// user function (operand: its AM_Symbol) and a module method (operand: its
// AM_AudioObjectMethod).
namespace AM_ScriptCalls
{
void callFunction(AM_ScriptMachine* machine);
void callMethod(AM_ScriptMachine* machine);
} // namespace AM_ScriptCalls

// An i32, the bits of an f32 or a pointer.
struct AM_ScriptOperand
{
    uint64_t bits;

    int32_t asInt() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
    float asFloat() const { return std::bit_cast<float>(static_cast<uint32_t>(bits)); }
    void* asPointer() const
    {
        void* p;
        std::memcpy(&p, &bits, sizeof p);
        return p;
    }
    static AM_ScriptOperand ofInt(int32_t value)
    {
        return {static_cast<uint64_t>(static_cast<uint32_t>(value))};
    }
    static AM_ScriptOperand ofFloat(float value)
    {
        return {static_cast<uint64_t>(std::bit_cast<uint32_t>(value))};
    }
    static AM_ScriptOperand ofPointer(const void* pointer)
    {
        AM_ScriptOperand operand{};
        std::memcpy(&operand.bits, &pointer, sizeof pointer);
        return operand;
    }
};

struct AM_ScriptInstruction
{
    uint8_t kind; // the operand's PreCode type; handlers do not read it
    uint8_t registerB;
    uint8_t registerA;
    uint8_t opcode;
    AM_ScriptOperand operand;
    AM_ScriptHandler handler; // null only for the stop sentinel
};

// Where a nested compile's value ends up: RegisterType 0 float, 1 int, 2
// float array, 3 int array, -1 any type, -2 end of a list; a list of them
// (amm_AccTypeList) ends with -2.
struct AM_ScriptResult
{
    int32_t RegisterType;
    int32_t Register;
};
using amm_AccTypeList = AM_ScriptResult[AM_Symbol::kSignatureBytes + 1];

// Operand kinds of the PreCode list; even kinds are float operands, odd
// ones int operands.
namespace AM_ScriptPre
{
enum : uint8_t
{
    kFloatVariable = 0,
    kIntVariable = 1,
    kFloatElement = 2,
    kIntElement = 3,
    kFloatArray = 4, // also a float array being declared
    kIntArray = 5,
    kFloatConstant = 6,
    kIntConstant = 7,
    kFloatObject = 8,
    kIntObject = 9,
    kFloatResult = 14, // a value already in a register
    kIntResult = 15,
    kPrefix = 17,
    kEmpty = 25
};
// PreCode operators besides the opcodes: a declared name, a value wanted
// as a result or as a call argument, and an entry already consumed.
constexpr uint8_t kDeclared = 2;
constexpr uint8_t kWanted = 23;
constexpr uint8_t kArgument = 24;
constexpr uint8_t kConsumed = 173;
} // namespace AM_ScriptPre

// One operand of the statement being compiled.
struct AM_ScriptPreCode
{
    uint8_t type;
    uint8_t indexRegister;  // of an array element or an object path
    uint8_t reg;            // where the operand's value is once loaded
    uint8_t op;             // the float-float opcode of the operator after it
    AM_ScriptOperand value; // a constant, or the variable record or accessor
};

// The machine record of one preset text. Created by the preset reader for
// the text's first script and destroyed after the text; zero-filled at
// creation, so every count, list and register starts at 0.
struct AM_ScriptMachine
{
    static constexpr int32_t kCodeSize = 32768;
    // Registers the compiler hands out, of each type.
    static constexpr int32_t kRegisters = 128;
    // Room of each register file: any register byte of an instruction
    // addresses storage (register numbers are taken modulo 256).
    static constexpr int32_t kRegisterRoom = 256;
    static constexpr int32_t kMaxChains = 100000;
    static constexpr int32_t kMaxCallDepth = 64;
    // Instructions a machine may execute over its life, over all scripts
    // of its text.
    static constexpr int64_t kStepBudget = 20000000;

    // Thread: the preset reader's. A new machine bound to keyWords (not
    // owned) with one scope entry and scope level 0.
    static AM_ScriptMachine* create(KeyWordMan* keyWords);
    // Frees everything the machine still holds, then the record.
    static void destroy(AM_ScriptMachine* machine);

    // Scopes of the compiler.
    static void enterScope(AM_ScriptMachine* machine);
    static void leaveScope(AM_ScriptMachine* machine);

    // Appends an instruction (with its opcode's handler) and returns its
    // index, or -1 when the code array is full.
    int32_t emit(uint8_t opcode, uint8_t registerA, uint8_t registerB, AM_ScriptOperand operand,
                 uint8_t kind = 0);
    // Runs the code from start to end (end is the number of instructions);
    // afterwards InstructionPointer is end.
    void run(int32_t start, int32_t end);

    // Registers; any byte addresses storage.
    float& f(uint32_t r) { return fBase[r & 0xFF]; }
    int32_t& i(uint32_t r) { return iBase[r & 0xFF]; }
    AM_ScriptInstruction& current() { return code[InstructionPointer]; }
    // A continuing handler moves on by one, or by a jump's offset.
    void goOn()
    {
        ++InstructionPointer;
        chainGoesOn = true;
    }
    // A jump outside the code lands on no handler, which stops the run.
    void jumpBy(int32_t offset)
    {
        const int64_t target = static_cast<int64_t>(InstructionPointer) + offset;
        InstructionPointer = target < 0 || target > kCodeSize ? -1 : static_cast<int32_t>(target);
        chainGoesOn = true;
    }
    // Stops the whole run (and every call in it) after a log line.
    void halt() { halted = true; }

    // Conversions toward zero that saturate at the int range; NaN gives 0.
    static int32_t truncate(float value);
    // A value bound for an integer parameter: truncated as above, but NaN
    // stays NaN, so that the set path refuses it as it does for a float
    // parameter rather than taking it as 0.
    static float truncateForInteger(float value);

    // ---------------------------------------------- symbols and variables
    KeyWordMan* keyWords;
    ExpScope* scopes;
    uint32_t scopeLevel;
    AM_ScriptVariables variables;
    // The keyword manager's lists when this machine was created; what
    // lies above them is this machine's.
    AMM_ObjectAccessor* accessorMark;
    AM_Symbol* functionMark;
    bool nested; // another machine was working with the manager

    // --------------------------------------------------------------- code
    int32_t InstructionPointer; // the number of instructions while compiling
    int32_t chainCounter;
    AM_ScriptInstruction code[kCodeSize + 1]; // + the stop sentinel
    float floatRegisters[kRegisterRoom];
    int32_t intRegisters[kRegisterRoom];
    float* fBase;
    int32_t* iBase;

    // Run state.
    bool chainGoesOn;
    bool halted;
    bool divisionLogged; // one division-by-zero line per run
    int32_t callDepth;
    int64_t stepsLeft;
    // The caller's registers and parameter values of each nested call.
    float savedFloats[kMaxCallDepth][kRegisterRoom];
    int32_t savedInts[kMaxCallDepth][kRegisterRoom];
    uint32_t savedParameters[kMaxCallDepth][AM_Symbol::kMaxParameters + 1];

    // ------------------------------------------------------ compile state
    // PreCode entries the compiler uses, and the room it has (a character
    // can open two entries after the limit check).
    static constexpr int32_t kPreCodeEntries = 128;
    static constexpr int32_t kPreCodeRoom = 256;
    // Identifiers and object paths hold at most 127 characters.
    static constexpr int32_t kWordBytes = 128;
    // Nested compile calls (parentheses, bodies, lists) one script may open.
    static constexpr int32_t kMaxCompileNesting = 64;

    uint32_t f_ix; // the next free float register
    uint32_t i_ix;
    AM_ScriptPreCode PreCode[kPreCodeRoom];
    int32_t PrePointer;
    int32_t textPosition; // from the start of the script text
    uint32_t line;
    uint8_t inFunctionBody;
    uint8_t inLoop;
    int32_t NumArguments;
    AM_Symbol* definedFunction;

    const char* text;
    int32_t textLength;
    int32_t semicolonAt;  // a closing parenthesis read as ';' (a "for")
    bool codeFull;        // an instruction did not fit
    bool functionDefined; // in this script
    bool hasFunctionResult;
    AM_ScriptResult functionResult; // what "return" fills
    int32_t nesting;
    // The registers the last code generation left its wanted values in.
    int32_t resultRegisters[kPreCodeRoom];
    int32_t resultCount;

    // Thread: the preset reader's. Compiles the script that starts at text
    // (right after "<?") and, when it compiles, runs it. length bounds the
    // text (-1: zero-terminated). Returns the characters consumed, "?>"
    // included; afterwards line is the line reached. A script that fails to
    // compile is logged with its code and leaves nothing behind to run.
    static int32_t compileAndRun(AM_ScriptMachine* machine, const char* text, int32_t line,
                                 int32_t length = -1);
    // Emits the instructions of the PreCode entries from start to
    // PrePointer; result is one record, a list, or null.
    static int32_t writeCode(AM_ScriptMachine* machine, int32_t start, AM_ScriptResult* result);
    // "float" 0, "int" 1, "const" 2, "string" 3, or -1.
    static int32_t parseTypeWord(const char* word);
    // Blanks and tabs, up to 8 digits, blanks and tabs: the characters read;
    // size 0 without digits.
    static int32_t parseArraySize(const char* text, int32_t* size);

    // Outcome of one chain.
    enum class Chain
    {
        Ended,   // a handler ended it
        Missing, // it reached an instruction without a handler
        Halted   // the run stops
    };
    Chain runChain();
};
