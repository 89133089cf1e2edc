// The PScript machine: its instruction record, the opcode table, the
// built-in functions and the machine record that holds a preset text's
// variables, code and registers.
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

    // Outcome of one chain.
    enum class Chain
    {
        Ended,   // a handler ended it
        Missing, // it reached an instruction without a handler
        Halted   // the run stops
    };
    Chain runChain();
};
