// Drives the PScript machine with random code over the script test patch:
// every opcode with random registers, slots, constants and jump offsets;
// pointer operands are drawn from real accessors, user functions with
// random signatures and code positions, and a method record. After the run
// the machine must stand at the end of its code with no call open.
#include "AudioModulesFrame/ScriptRig.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

void quiet(const char*) {}

// Holds what is built once and reused by each input: the patch, the accessors found in its
// keywords and one method record. Operands point straight into it, so it has to outlive each
// machine.
struct Shared
{
    qxr_test::ScriptPatch patch;
    std::vector<AMM_ObjectProperty*> accessors;
    AM_AudioObjectMethod method;

    Shared()
    {
        const char* const paths[] = {
            "Chan@.Level1",      "Chan1.Level@",   "Chan@.Tap.Time@", "Module@.Parameter@",
            "Chan@.Parameter@",  "Chan1.Mode.max", "Chan1.Ref",       "Global.Parameter@",
            "Global.numModules", "Module@.active", "Chan@.Only12",    "Chan1.Meter",
        };
        // A path that does not resolve is skipped. Operands are later picked with a remainder by
        // accessors.size(), so at least one path has to resolve.
        for (const char* path : paths)
            if (AMM_ObjectProperty* accessor = patch.keyWords().findObject(path, ';'))
                accessors.push_back(accessor);
        // The count matches the five letters; the copy of six bytes takes the closing zero along.
        method.count = 5;
        std::memcpy(method.signature, "FFIfx", 6);
    }
};

Shared& shared()
{
    // Never deleted, so no destructor runs at exit.
    static Shared* s = new Shared();
    return *s;
}

// Reads the input a few bytes at a time; zeros past its end.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t word()
    {
        // The first byte read becomes the highest, and missing bytes count as zero: a remaining
        // input of 01 02 gives 0x01020000. Shifting is done unsigned to avoid signed overflow.
        uint32_t w = 0;
        for (int k = 0; k < 4; ++k)
            w = (w << 8) | byte();
        return static_cast<int32_t>(w);
    }
    bool more() const { return at < size; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    AM_STD::setDebugOutput(&quiet);
    // Builds the shared patch before the first input is run.
    shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Shared& s = shared();
    Reader in{data, size};
    AM_ScriptMachine* m = AM_ScriptMachine::create(&s.patch.keyWords());
    // Random jumps can form endless loops, so the run gets a step budget.
    m->stepsLeft = 200000;

    // Variables: scalars and arrays of both types, lengths from the input.
    std::vector<AM_ScriptVariable*> variables;
    for (int k = 0; k < 6; ++k)
    {
        char name[8] = {'v', static_cast<char>('a' + k), 0};
        // The first two variables are scalars (length 0) and take no input byte; the other four
        // get lengths 1 to 9. The type alternates with k % 2.
        const uint32_t length = k < 2 ? 0 : 1 + in.byte() % 9;
        if (AM_ScriptVariable* v = AM_ScriptVariables::create(m, name, k % 2, length))
            variables.push_back(v);
    }
    // User functions with random signatures, parameters and code positions.
    std::vector<std::unique_ptr<AM_Symbol>> symbols;
    for (int k = 0; k < 3; ++k)
    {
        auto symbol = std::make_unique<AM_Symbol>("fn", 0);
        symbol->count = 1 + in.byte() % AM_Symbol::kMaxParameters;
        for (uint32_t c = 0; c < symbol->count; ++c)
        {
            // One byte selects both the letter and the variable: with six variables, 7 gives 'F'
            // (7 % 5 = 2) and the second variable (7 % 6 = 1). Letter 0 has no parameter, hence
            // the index c - 1.
            const uint8_t pick = in.byte();
            symbol->signature[c] = "FIFIC"[pick % 5];
            if (c > 0 && !variables.empty())
                symbol->parameters[c - 1] = variables[pick % variables.size()];
        }
        symbols.push_back(std::move(symbol));
    }

    const AM_ScriptFunctionRow* builtins = AM_scriptBuiltins();
    int builtinCount = 0;
    // The table ends at the row without a handler.
    while (builtins[builtinCount].handler)
        ++builtinCount;
    // A full instruction takes eight input bytes; one cut short by the end of the input is filled
    // up with zeros.
    while (in.more() && m->InstructionPointer < AM_ScriptMachine::kCodeSize)
    {
        const uint8_t opcode = in.byte() % AM_ScriptOp::kCount;
        const uint8_t a = in.byte();
        const uint8_t b = in.byte();
        const int32_t value = in.word();
        AM_ScriptOperand operand = AM_ScriptOperand::ofInt(value);
        AM_ScriptHandler handler = nullptr;
        bool replaceHandler = false;
        switch (opcode)
        {
            case AM_ScriptOp::kLoadObjF:
            case AM_ScriptOp::kLoadObjI:
            case AM_ScriptOp::kStoreObjF:
            case AM_ScriptOp::kStoreObjI:
                // The cast keeps the index from going negative: -1 becomes 4294967295, which with
                // twelve accessors picks index 3.
                operand = AM_ScriptOperand::ofPointer(
                    s.accessors[static_cast<uint32_t>(value) % s.accessors.size()]);
                break;
            case AM_ScriptOp::kJSR:
                operand = AM_ScriptOperand::ofPointer(
                    symbols[static_cast<uint32_t>(value) % symbols.size()].get());
                break;
            case AM_ScriptOp::kCallF:
            case AM_ScriptOp::kCallI:
            {
                // The four extra picks follow the built-ins: the first three are the user
                // functions, the last is a null operand. With 10 built-ins, 10 to 12 are functions
                // and 13 is null.
                const uint32_t pick = static_cast<uint32_t>(value) % (builtinCount + 4);
                replaceHandler = true;
                if (pick < static_cast<uint32_t>(builtinCount))
                    handler = builtins[pick].handler;
                else
                {
                    handler = AM_ScriptCalls::callFunction;
                    operand =
                        AM_ScriptOperand::ofPointer(pick == static_cast<uint32_t>(builtinCount) + 3
                                                        ? nullptr
                                                        : symbols[pick - builtinCount].get());
                }
                break;
            }
            case AM_ScriptOp::kCallObjF:
            case AM_ScriptOp::kCallObjI:
                operand = AM_ScriptOperand::ofPointer(value & 1 ? &s.method : nullptr);
                break;
            default:
                break;
        }
        const int32_t at = m->emit(opcode, a, b, operand, in.byte());
        // The chosen handler is put in after emit, and only when emit returned a usable index.
        if (at >= 0 && replaceHandler)
            m->code[at].handler = handler;
    }
    const int32_t end = m->InstructionPointer;
    // Set only now because the code's length was unknown during emission; the operands point to
    // these symbols and so see the change. The remainder keeps each position below end, and empty
    // code avoids a division by zero.
    for (auto& symbol : symbols)
        symbol->codePosition = end > 0 ? static_cast<uint32_t>(in.word()) % end : 0;
    // Registers start with random contents.
    for (int r = 0; r < AM_ScriptMachine::kRegisterRoom; ++r)
    {
        // Derived from the register number and input size alone, so an input replays identically.
        // The int8_t cast wraps: register 4 with size 10 gives 158, stored as -98.
        m->floatRegisters[r] =
            static_cast<float>(static_cast<int8_t>(static_cast<size_t>(r) * 37 + size));
        m->intRegisters[r] = r * 7919 - static_cast<int32_t>(size);
    }

    m->run(0, end);
    if (m->InstructionPointer != end || m->callDepth != 0)
    {
        std::fprintf(stderr, "machine left at %d of %d, depth %d\n", m->InstructionPointer, end,
                     m->callDepth);
        std::abort();
    }
    AM_ScriptMachine::destroy(m);
    return 0;
}
