// The PScript opcode table with its handlers, and the built-in functions.
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_ScriptMachine.h"
#include "AudioModulesFrame/framework/AM_ScriptPath.h"

#include <array>
#include <climits>
#include <cmath>

namespace
{

using M = AM_ScriptMachine;

// Supplies the handlers behind the script opcodes, the table that maps opcodes to them, and the
// built-in functions. A handler reads the current instruction, works on the registers or variables
// it names, and then calls goOn() or jumpBy(); endChain does neither and so hands control back to
// the run loop. Two-operand handlers are templates over small operator types, with one variant for
// each pairing of float and int. The table is built once on first use, and emit() copies handlers
// from it into the code. Integer arithmetic is done unsigned and converted back by wrap(), so
// overflow wraps around instead of being undefined.
int32_t wrap(uint32_t value)
{
    return static_cast<int32_t>(value);
}

// ------------------------------------------------------------- control

void endChain(M*) {}

void next(M* m)
{
    m->goOn();
}

// The offset counts from the jump itself, not from the instruction after it: 3 at index 10 lands
// on 13.
void jump(M* m)
{
    m->jumpBy(m->current().operand.asInt());
}

// The condition is read from an int register, so a float condition has to be converted before it
// gets here.
void branchTrue(M* m)
{
    if (m->i(m->current().registerA) != 0)
        jump(m);
    else
        m->goOn();
}

void branchFalse(M* m)
{
    if (m->i(m->current().registerA) == 0)
        jump(m);
    else
        m->goOn();
}

// -------------------------------------------------------- loads, stores

uint32_t slotOf(const AM_ScriptInstruction& in)
{
    // A negative operand becomes a huge unsigned slot, which the upper bound checks of the callers
    // then refuse.
    return static_cast<uint32_t>(in.operand.asInt());
}

// A null cell makes a load give 0 and a store do nothing, so a bad slot does not stop the script.
float* floatCell(M* m, uint32_t slot)
{
    return slot < AM_ScriptVariables::kScalars ? &m->variables.floatValues[slot] : nullptr;
}

int32_t* intCell(M* m, uint32_t slot)
{
    return slot < AM_ScriptVariables::kScalars ? &m->variables.intValues[slot] : nullptr;
}

// The element an instruction's array slot and index register B name, or
// null when the array does not exist or the index is out of range.
float* floatElement(M* m, const AM_ScriptInstruction& in)
{
    const uint32_t slot = slotOf(in);
    // The slot is checked before the array pointer is read, since the pointer table itself has
    // only kArrays entries.
    if (slot >= AM_ScriptVariables::kArrays || !m->variables.floatArrays[slot])
        return nullptr;
    const int32_t index = m->i(in.registerB);
    // The sign is tested first; the cast would otherwise turn -1 into a large index rather than a
    // recognisable one.
    return index >= 0 && static_cast<uint32_t>(index) < m->variables.floatArrayLengths[slot]
               ? &m->variables.floatArrays[slot][index]
               : nullptr;
}

int32_t* intElement(M* m, const AM_ScriptInstruction& in)
{
    const uint32_t slot = slotOf(in);
    if (slot >= AM_ScriptVariables::kArrays || !m->variables.intArrays[slot])
        return nullptr;
    const int32_t index = m->i(in.registerB);
    return index >= 0 && static_cast<uint32_t>(index) < m->variables.intArrayLengths[slot]
               ? &m->variables.intArrays[slot][index]
               : nullptr;
}

// The int registers are handed to the accessor's indices on every access, before the get or set
// that follows, because their contents change as the script runs.
AMM_ObjectProperty* accessorOf(M* m, const AM_ScriptInstruction& in)
{
    auto* accessor = static_cast<AMM_ObjectProperty*>(in.operand.asPointer());
    if (accessor)
        accessor->indices.take(m->iBase);
    return accessor;
}

void loadF(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    const float* cell = floatCell(m, slotOf(in));
    m->f(in.registerA) = cell ? *cell : 0.0f;
    m->goOn();
}

void loadI(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    const int32_t* cell = intCell(m, slotOf(in));
    m->i(in.registerA) = cell ? *cell : 0;
    m->goOn();
}

// Register B holds the element index and register A receives the value.
void loadFArray(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    const float* cell = floatElement(m, in);
    m->f(in.registerA) = cell ? *cell : 0.0f;
    m->goOn();
}

void loadIArray(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    // The element is found before register A is written, so A and B may be the same int register.
    const int32_t* cell = intElement(m, in);
    m->i(in.registerA) = cell ? *cell : 0;
    m->goOn();
}

void loadConstF(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    // The constant travels in the instruction as its float bits, with no conversion.
    m->f(in.registerA) = in.operand.asFloat();
    m->goOn();
}

void loadConstI(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    m->i(in.registerA) = in.operand.asInt();
    m->goOn();
}

void loadObjF(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    AMM_ObjectProperty* accessor = accessorOf(m, in);
    m->f(in.registerA) = accessor ? accessor->getFloat() : 0.0f;
    m->goOn();
}

void loadObjI(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    AMM_ObjectProperty* accessor = accessorOf(m, in);
    m->i(in.registerA) = accessor ? accessor->getInt() : 0;
    m->goOn();
}

// The register keeps its value after the store.
void storeF(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    if (float* cell = floatCell(m, slotOf(in)))
        *cell = m->f(in.registerA);
    m->goOn();
}

void storeI(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    if (int32_t* cell = intCell(m, slotOf(in)))
        *cell = m->i(in.registerA);
    m->goOn();
}

void storeFArray(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    // An index outside the array drops the write.
    if (float* cell = floatElement(m, in))
        *cell = m->f(in.registerA);
    m->goOn();
}

void storeIArray(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    if (int32_t* cell = intElement(m, in))
        *cell = m->i(in.registerA);
    m->goOn();
}

void storeObjF(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    if (AMM_ObjectProperty* accessor = accessorOf(m, in))
        accessor->setFloat(m->f(in.registerA));
    m->goOn();
}

void storeObjI(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    if (AMM_ObjectProperty* accessor = accessorOf(m, in))
        accessor->setInt(m->i(in.registerA));
    m->goOn();
}

// ------------------------------------------------------- steps, unary

template <int Step>
void stepF(M* m)
{
    // From 16777216.0 (2^24) on, adding 1 no longer changes a float, so a loop counting in floats
    // can stand still there.
    m->f(m->current().registerA) += static_cast<float>(Step);
    m->goOn();
}

template <int Step>
void stepI(M* m)
{
    int32_t& r = m->i(m->current().registerA);
    // Step -1 is added as 0xFFFFFFFF, which wraps to a decrement; INT_MAX plus 1 gives INT_MIN.
    r = wrap(static_cast<uint32_t>(r) + static_cast<uint32_t>(Step));
    m->goOn();
}

void negF(M* m)
{
    float& r = m->f(m->current().registerA);
    // Flips the sign bit alone, so 0.0 becomes -0.0 and NaN stays NaN.
    r = std::bit_cast<float>(std::bit_cast<uint32_t>(r) ^ 0x80000000u);
    m->goOn();
}

void negI(M* m)
{
    int32_t& r = m->i(m->current().registerA);
    // INT_MIN has no positive counterpart and stays INT_MIN.
    r = wrap(0u - static_cast<uint32_t>(r));
    m->goOn();
}

// Not a negation: 1.0 for any value but zero (NaN included).
void notF(M* m)
{
    float& r = m->f(m->current().registerA);
    r = r != 0.0f ? 1.0f : 0.0f;
    m->goOn();
}

// A true logical not, unlike the float form: 5 gives 0 and 0 gives 1.
void notI(M* m)
{
    int32_t& r = m->i(m->current().registerA);
    r = r == 0 ? 1 : 0;
    m->goOn();
}

void complementF(M* m)
{
    float& r = m->f(m->current().registerA);
    // 2.7 is cut to 2, whose complement is -3, so the result is -3.0. NaN counts as 0 and gives
    // -1.0.
    r = static_cast<float>(~M::truncate(r));
    m->goOn();
}

void complementI(M* m)
{
    int32_t& r = m->i(m->current().registerA);
    r = ~r;
    m->goOn();
}

// --------------------------------------------------------------- moves

void moveFF(M* m)
{
    // In all four moves register A is the target and register B the source.
    const AM_ScriptInstruction& in = m->current();
    m->f(in.registerA) = m->f(in.registerB);
    m->goOn();
}

// The value passes through a float: magnitudes above 2^24 lose low bits.
void moveII(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    // 16777217 comes out as 16777216. INT_MAX rounds up to 2^31 as a float, and the saturating
    // truncate brings it back to INT_MAX.
    m->i(in.registerA) = M::truncate(static_cast<float>(m->i(in.registerB)));
    m->goOn();
}

void moveFI(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    m->f(in.registerA) = static_cast<float>(m->i(in.registerB));
    m->goOn();
}

void moveIF(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    // -2.9 gives -2. For 3e9 the inner call saturates to INT_MAX, the float is 2^31, and the outer
    // call saturates again.
    m->i(in.registerA) = M::truncate(static_cast<float>(M::truncate(m->f(in.registerB))));
    m->goOn();
}

// --------------------------------------------------- two-operand family

// An integer division or remainder that has no result gives 0; the first
// of a run is logged.
int32_t noQuotient(M* m, const char* what)
{
    // The flag is cleared by run() and shared by all three messages, so a loop that divides by
    // zero does not flood the log.
    if (!m->divisionLogged)
    {
        m->divisionLogged = true;
        AM_STD::log("ERROR: integer %s in instruction %d, result 0\n", what, m->InstructionPointer);
    }
    return 0;
}

// Operators whose float forms work on truncated values and give a float.
template <typename Op>
struct OnIntegers
{
    // Op is the derived operator, whose int form does the work: 7.9 mod 3.2 becomes 7 mod 3 and
    // gives 1.0.
    static float f(M* m, float a, float b)
    {
        return static_cast<float>(Op::i(m, M::truncate(a), M::truncate(b)));
    }
};

struct Mul
{
    static float f(M*, float a, float b) { return a * b; }
    static int32_t i(M*, int32_t a, int32_t b)
    {
        // Keeps the low 32 bits: 65536 * 65536 gives 0.
        return wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    }
};

struct Div
{
    // Division by zero gives infinity or NaN here, without a log line; only the int form reports
    // it.
    static float f(M*, float a, float b) { return a / b; }
    static int32_t i(M* m, int32_t a, int32_t b)
    {
        if (b == 0)
            return noQuotient(m, "division by zero");
        // The quotient would be 2^31, one more than an int holds, and the plain division would be
        // undefined.
        if (a == INT_MIN && b == -1)
            return noQuotient(m, "division overflow");
        return a / b;
    }
};

struct Mod : OnIntegers<Mod>
{
    static int32_t i(M* m, int32_t a, int32_t b)
    {
        if (b == 0)
            return noQuotient(m, "remainder by zero");
        // A remainder by -1 is 0 for every value, but INT_MIN % -1 is undefined in C++, so it is
        // answered without dividing. Otherwise the sign follows the left operand: -7 mod 3 is -1.
        return b == -1 ? 0 : a % b;
    }
};

struct Add
{
    static float f(M*, float a, float b) { return a + b; }
    static int32_t i(M*, int32_t a, int32_t b)
    {
        return wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    }
};

struct Sub
{
    static float f(M*, float a, float b) { return a - b; }
    static int32_t i(M*, int32_t a, int32_t b)
    {
        return wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    }
};

struct ShiftLeft : OnIntegers<ShiftLeft>
{
    static int32_t i(M*, int32_t a, int32_t b)
    {
        // Only the low five bits of the count are used, since a shift by 32 or more is undefined:
        // 33 shifts by 1, and -1 by 31.
        return wrap(static_cast<uint32_t>(a) << (b & 31));
    }
};

struct ShiftRight : OnIntegers<ShiftRight>
{
    // The sign bit is shifted in, so -8 >> 1 is -4.
    static int32_t i(M*, int32_t a, int32_t b) { return a >> (b & 31); }
};

// The float form cuts both sides first: 6.9 & 3.5 is 6 & 3, which gives 2.0.
struct BitAnd : OnIntegers<BitAnd>
{
    static int32_t i(M*, int32_t a, int32_t b) { return a & b; }
};

struct BitXor : OnIntegers<BitXor>
{
    static int32_t i(M*, int32_t a, int32_t b) { return a ^ b; }
};

struct BitOr : OnIntegers<BitOr>
{
    static int32_t i(M*, int32_t a, int32_t b) { return a | b; }
};

// Comparisons and logical operators give 1 or 0 (1.0 or 0.0). A float
// comparison with NaN is false, except "!="; a float counts as true when
// it is not zero or is NaN.
#define QXR_SCRIPT_PREDICATE(Name, expression)                                                     \
    struct Name                                                                                    \
    {                                                                                              \
        static float f(M*, float a, float b) { return (expression) ? 1.0f : 0.0f; }                \
        static int32_t i(M*, int32_t a, int32_t b) { return (expression) ? 1 : 0; }                \
    };
// One expression text serves both forms; a and b take the type of the method it is expanded in,
// which makes the same comparison a float or an int one.
QXR_SCRIPT_PREDICATE(Less, a < b)
QXR_SCRIPT_PREDICATE(LessEqual, a <= b)
QXR_SCRIPT_PREDICATE(Greater, a > b)
QXR_SCRIPT_PREDICATE(GreaterEqual, a >= b)
QXR_SCRIPT_PREDICATE(Equal, a == b)
QXR_SCRIPT_PREDICATE(NotEqual, a != b)
QXR_SCRIPT_PREDICATE(LogicalAnd, a != 0 && b != 0)
QXR_SCRIPT_PREDICATE(LogicalOr, a != 0 || b != 0)
#undef QXR_SCRIPT_PREDICATE

template <typename Op>
void opFF(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    // Register A is both the left operand and the result, so the left value is gone afterwards.
    m->f(in.registerA) = Op::f(m, m->f(in.registerA), m->f(in.registerB));
    m->goOn();
}

template <typename Op>
void opII(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    m->i(in.registerA) = Op::i(m, m->i(in.registerA), m->i(in.registerB));
    m->goOn();
}

template <typename Op>
void opFI(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    // The right side becomes a float first, so large ints are compared rounded: 16777216.0 ==
    // 16777217 gives 1.0.
    m->f(in.registerA) = Op::f(m, m->f(in.registerA), static_cast<float>(m->i(in.registerB)));
    m->goOn();
}

template <typename Op>
void opIF(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    // The left type decides, so the right side loses its fraction: int 3 == 3.7 gives 1, while the
    // float-int form of 3.7 == 3 gives 0.0.
    m->i(in.registerA) = Op::i(m, m->i(in.registerA), M::truncate(m->f(in.registerB)));
    m->goOn();
}

// ----------------------------------------------------- built-in calls

// The built-ins take their float arguments from register A on and leave
// the result in register A.
template <float (*Function)(float)>
void unary(M* m)
{
    float& x = m->f(m->current().registerA);
    x = Function(x);
    m->goOn();
}

template <float (*Function)(float, float)>
void binary(M* m)
{
    // The second argument lies in the next float register, and the result replaces the first.
    const uint32_t a = m->current().registerA;
    m->f(a) = Function(m->f(a), m->f(a + 1));
    m->goOn();
}

float absOf(float x)
{
    // Clears the sign bit, so -0.0 gives 0.0 and a NaN stays NaN.
    return std::bit_cast<float>(std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu);
}
float atanOf(float x)
{
    return std::atan(x);
}
float cosOf(float x)
{
    return std::cos(x);
}
// "the first argument when it is smaller, else the second", and the like.
float minOf(float x, float y)
{
    // Every comparison with NaN is false, so if either argument is NaN the second one is returned.
    return x < y ? x : y;
}
float maxOf(float x, float y)
{
    return x > y ? x : y;
}
float clampOf(float x, float limit)
{
    // Limits to the range from -limit to limit: clamp(-5, 3) takes min(3, -5) = -5, then max(-3,
    // -5) = -3. With this argument order a NaN x stays NaN. A negative limit gives -limit whatever
    // number x is.
    return maxOf(-limit, minOf(limit, x));
}
float lnOf(float x)
{
    // Zero gives minus infinity and a negative argument NaN; both go on into the script.
    return std::log(x);
}
float log2Of(float x)
{
    // Computed at the first call and kept, so later calls cost one logarithm and one
    // multiplication.
    static const float factor = 1.0f / std::log(2.0f);
    return std::log(x) * factor;
}
float log10Of(float x)
{
    static const float factor = 1.0f / std::log(10.0f);
    return std::log(x) * factor;
}
float powOf(float x, float y)
{
    return std::pow(x, y);
}
float pow2Of(float x)
{
    return std::pow(2.0f, x);
}
float randOf(float low, float high)
{
    // Maps the noise value linearly: for rand(2, 6) a noise value of 0.25 gives 3, 0 gives low and
    // 1 gives high.
    return low + (high - low) * AM_processNoise();
}
float sinOf(float x)
{
    return std::sin(x);
}
float sqrtOf(float x)
{
    // Negative arguments give 0 instead of NaN. The 0 has to come first: with a NaN x, maxOf then
    // returns x and the NaN is kept.
    return std::sqrt(maxOf(0.0f, x));
}
float tanOf(float x)
{
    return std::tan(x);
}
float tanhOf(float x)
{
    return std::tanh(x);
}

// Float and int arguments are numbered separately, so the six arguments fill three registers of
// each type. Nothing is written back, which leaves the first float argument in register A as the
// result.
void paramTest(M* m)
{
    const AM_ScriptInstruction& in = m->current();
    const uint32_t a = in.registerA;
    const uint32_t b = in.registerB;
    AM_STD::log("paramTest( %.2f, %d, %.2f, %d, %d, %.2f )\n", m->f(a), m->i(b), m->f(a + 1),
                m->i(b + 1), m->i(b + 2), m->f(a + 2));
    m->goOn();
}

// A signature starts with the result type and the count includes it, so "FFF" with 3 means two
// float arguments. The row named "!" must stay last, as it ends the list for readers.
const AM_ScriptFunctionRow kBuiltins[] = {
    {"abs", "FF", 2, unary<absOf>, nullptr},         {"atan", "FF", 2, unary<atanOf>, nullptr},
    {"cos", "FF", 2, unary<cosOf>, nullptr},         {"clamp", "FFF", 3, binary<clampOf>, nullptr},
    {"ln", "FF", 2, unary<lnOf>, nullptr},           {"log2", "FF", 2, unary<log2Of>, nullptr},
    {"log10", "FF", 2, unary<log10Of>, nullptr},     {"max", "FFF", 3, binary<maxOf>, nullptr},
    {"min", "FFF", 3, binary<minOf>, nullptr},       {"pow", "FFF", 3, binary<powOf>, nullptr},
    {"pow2", "FF", 2, unary<pow2Of>, nullptr},       {"rand", "FFF", 3, binary<randOf>, nullptr},
    {"sin", "FF", 2, unary<sinOf>, nullptr},         {"sqrt", "FF", 2, unary<sqrtOf>, nullptr},
    {"tan", "FF", 2, unary<tanOf>, nullptr},         {"tanh", "FF", 2, unary<tanhOf>, nullptr},
    {"paramTest", "FFIFIIF", 7, paramTest, nullptr}, {"!", "", 0, nullptr, nullptr},
};

// --------------------------------------------------------- the table

using Rows = std::array<AM_ScriptOpcodeRow, AM_ScriptOp::kCount + 1>;

void setRow(Rows& rows, int opcode, uint32_t kind, uint32_t twoOperand, uint32_t precedence,
            AM_ScriptHandler handler, const char* name)
{
    // Rows are placed by opcode, so the order of the calls does not matter, but an opcode set
    // twice keeps only the last row.
    AM_ScriptOpcodeRow& row = rows[static_cast<size_t>(opcode)];
    row.opcode = static_cast<uint32_t>(opcode);
    row.kind = kind;
    row.twoOperand = twoOperand;
    row.precedence = precedence;
    row.handler = handler;
    AM_STD::sprintv(row.name, "%s", name);
}

// A group of four in the order f f, i i, f i, i f; pattern takes the left
// and the right type letter.
void setGroup(Rows& rows, int first, const char* pattern, uint32_t kind, uint32_t twoOperand,
              uint32_t precedence, const std::array<AM_ScriptHandler, 4>& handlers)
{
    // Read as columns, these give the variant order. For kMul, v = 2 yields the name "f*i" at
    // opcode 43.
    static const char kLeft[4] = {'f', 'i', 'f', 'i'};
    static const char kRight[4] = {'f', 'i', 'i', 'f'};
    for (int v = 0; v < 4; ++v)
    {
        char name[32];
        AM_STD::sprintv(name, pattern, kLeft[v], kRight[v]);
        setRow(rows, first + v, kind, twoOperand, precedence, handlers[static_cast<size_t>(v)],
               name);
    }
}

template <typename Op>
std::array<AM_ScriptHandler, 4> family()
{
    // The order must match the variant order of the opcodes; swapping two entries would make
    // handlers read registers of the wrong type.
    return {opFF<Op>, opII<Op>, opFI<Op>, opIF<Op>};
}

void setOperators(Rows& rows)
{
    using namespace AM_ScriptOp;
    using namespace AM_ScriptOpKind;
    // The last number is the precedence, so products (5) bind tighter than sums (6).
    setGroup(rows, kMul, "%c*%c", kValue, 1, 5, family<Mul>());
    setGroup(rows, kDiv, "%c/%c", kValue, 1, 5, family<Div>());
    setGroup(rows, kMod, "%c mod %c", kValue, 1, 5, family<Mod>());
    setGroup(rows, kAdd, "%c+%c", kValue, 1, 6, family<Add>());
    setGroup(rows, kSub, "%c-%c", kValue, 1, 6, family<Sub>());
    setGroup(rows, kShiftLeft, "%c << %c", kValue, 1, 7, family<ShiftLeft>());
    setGroup(rows, kShiftRight, "%c >> %c", kValue, 1, 7, family<ShiftRight>());
    setGroup(rows, kLess, "%c < %c", kValue, 1, 8, family<Less>());
    setGroup(rows, kLessEqual, "%c <= %c", kValue, 1, 8, family<LessEqual>());
    setGroup(rows, kGreater, "%c > %c", kValue, 1, 8, family<Greater>());
    setGroup(rows, kGreaterEqual, "%c >= %c", kValue, 1, 8, family<GreaterEqual>());
    // Equality ranks with the order comparisons at 8, where C puts it one level lower.
    setGroup(rows, kEqual, "%c == %c", kValue, 1, 8, family<Equal>());
    setGroup(rows, kNotEqual, "%c != %c", kValue, 1, 8, family<NotEqual>());
    // The three bit operators share level 9, and the two logical ones below share level 10, so no
    // precedence separates them as it would in C.
    setGroup(rows, kAnd, "%c & %c", kValue, 1, 9, family<BitAnd>());
    setGroup(rows, kXor, "%c ^ %c", kValue, 1, 9, family<BitXor>());
    setGroup(rows, kOr, "%c | %c", kValue, 1, 9, family<BitOr>());
    setGroup(rows, kLogicalAnd, "%c && %c", kValue, 1, 10, family<LogicalAnd>());
    setGroup(rows, kLogicalOr, "%c || %c", kValue, 1, 10, family<LogicalOr>());
    // The two halves of a conditional expression have no handler that computes anything; executed,
    // such a row would only end the chain.
    const std::array<AM_ScriptHandler, 4> none = {endChain, endChain, endChain, endChain};
    setGroup(rows, kConditional, "%c ? %c", kValue, 1, 11, none);
    setGroup(rows, kAlternative, "%c : %c", kValue, 1, 11, none);
    // Plain assignment only moves a value between registers, converting it to the left type;
    // reaching a variable takes a store instruction.
    setGroup(rows, kAssign, "%c = %c", kAssignment, 1, 12, {moveFF, moveII, moveFI, moveIF});
    // Compound assignments reuse the handlers of the plain operators and differ from them in kind
    // and precedence.
    setGroup(rows, kAddAssign, "%c += %c", kCompound, 1, 12, family<Add>());
    setGroup(rows, kSubAssign, "%c -= %c", kCompound, 1, 12, family<Sub>());
    setGroup(rows, kMulAssign, "%c *= %c", kCompound, 1, 12, family<Mul>());
    setGroup(rows, kDivAssign, "%c /= %c", kCompound, 1, 12, family<Div>());
    setGroup(rows, kModAssign, "%c mod= %c", kCompound, 1, 12, family<Mod>());
    setGroup(rows, kAndAssign, "%c &= %c", kCompound, 1, 12, family<BitAnd>());
    // Or comes before xor here, while the plain operators have xor first, so a compound opcode
    // cannot be found by adding a fixed distance to the plain one.
    setGroup(rows, kOrAssign, "%c |= %c", kCompound, 1, 12, family<BitOr>());
    setGroup(rows, kXorAssign, "%c ^= %c", kCompound, 1, 12, family<BitXor>());
    setGroup(rows, kShiftLeftAssign, "%c <<= %c", kCompound, 1, 12, family<ShiftLeft>());
    setGroup(rows, kShiftRightAssign, "%c >>= %c", kCompound, 1, 12, family<ShiftRight>());
}

Rows buildRows()
{
    using namespace AM_ScriptOp;
    using namespace AM_ScriptOpKind;
    Rows rows{};
    // Ending the chain here returns to run() or runBody(), which counts the chain and goes on with
    // the next instruction.
    setRow(rows, kEndOfLine, kValue, 0, 2, endChain, "end of line");
    setRow(rows, kStop, kControl, 0, 2, endChain, "stop");
    setRow(rows, kNop, kControl, 0, 2, next, "nop");
    setRow(rows, kJump, kControl, 0, 2, jump, "Jump");
    setRow(rows, kBranch, kControl, 0, 2, jump, "branch");
    setRow(rows, kBranchTrue, kControl, 0, 2, branchTrue, "branch equal/true");
    setRow(rows, kBranchFalse, kControl, 0, 2, branchFalse, "branch not equal/false");
    setRow(rows, kJSR, kControl, 0, 2, AM_ScriptCalls::callFunction, "JSR");
    // Shares endChain with other rows; runBody() recognises the return by its opcode, not by its
    // handler.
    setRow(rows, kRTS, kControl, 0, 2, endChain, "RTS");
    // The array order must follow the opcodes from kLoadF on: entry 5, loadConstI, lands on 14,
    // which is kLoadConstI.
    const AM_ScriptHandler loads[8] = {loadF,      loadI,      loadFArray, loadIArray,
                                       loadConstF, loadConstI, loadObjF,   loadObjI};
    const char* const loadNames[8] = {"Load f",  "Load I",  "Load f[i]",  "Load i[i]",
                                      "Load #f", "Load #i", "Load Obj f", "Load Obj I"};
    for (int k = 0; k < 8; ++k)
        setRow(rows, kLoadF + k, kValue, 0, 3, loads[k], loadNames[k]);
    const AM_ScriptHandler stores[6] = {storeF,      storeI,    storeFArray,
                                        storeIArray, storeObjF, storeObjI};
    const char* const storeNames[6] = {"Store f",    "Store i",     "Store f[i]",
                                       "Store i[i]", "Store Obj f", "Store Obj i"};
    for (int k = 0; k < 6; ++k)
        setRow(rows, kStoreF + k, kAssignment, 0, 3, stores[k], storeNames[k]);
    setRow(rows, kResult, kValue, 0, 13, endChain, "ix->ix(result)");
    setRow(rows, kResultArgument, kValue, 0, 13, endChain, "ix->ix(result(ix))");
    // Float and int alternate and increments come first, so entry 2 lands on kPreIncF + 2 = 27,
    // which is kPreDecF.
    const AM_ScriptHandler steps[4] = {stepF<1>, stepI<1>, stepF<-1>, stepI<-1>};
    const char* const stepNames[4] = {"++f", "++i", "--f", "--i"};
    const char* const postNames[4] = {"f ++", "i ++", "f --", "i --"};
    for (int k = 0; k < 4; ++k)
    {
        setRow(rows, kPreIncF + k, kStep, 0, 4, steps[k], stepNames[k]);
        // The same handlers as for the prefix forms, so nothing here keeps the old value; only the
        // opcode, the name and the tighter precedence of 1 tell them apart.
        setRow(rows, kPostIncF + k, kStep, 0, 1, steps[k], postNames[k]);
    }
    const AM_ScriptHandler unaries[6] = {negF, negI, notF, notI, complementF, complementI};
    const char* const unaryNames[6] = {"-f", "-i", "!f", "!i", "~f", "~i"};
    // Each pair is float then int, so kNegF + 2 is kNotF and kNegF + 4 is kComplementF.
    for (int k = 0; k < 6; ++k)
        setRow(rows, kNegF + k, kValue, 0, 4, unaries[k], unaryNames[k]);
    // Opcodes 35 and 36 have no name in the enumeration; their rows close the gap between the
    // unary operators and the moves.
    setRow(rows, 35, kControl, 0, 2, endChain, "&f[0]->ix");
    setRow(rows, 36, kControl, 0, 2, endChain, "&i[0]->ix");
    const AM_ScriptHandler moves[4] = {moveFF, moveII, moveFI, moveIF};
    const char* const moveNames[4] = {"f<-f", "i<-i", "f<-i", "i<-f"};
    for (int k = 0; k < 4; ++k)
        setRow(rows, kMoveFF + k, kControl, 0, 2, moves[k], moveNames[k]);
    setOperators(rows);
    setRow(rows, kCallF, kValue, 0, 3, endChain, "f()");
    setRow(rows, kCallI, kValue, 0, 3, endChain, "i()");
    setRow(rows, kCallObjF, kValue, 0, 3, AM_ScriptCalls::callMethod, "f callObj()");
    setRow(rows, kCallObjI, kValue, 0, 3, AM_ScriptCalls::callMethod, "i callObj()");
    setRow(rows, kDone, kControl, 0, 0, endChain, "done");
    // The extra row after the last opcode. emit() compares with kCount first and does not take a
    // handler from it.
    AM_ScriptOpcodeRow& end = rows[kCount];
    end.opcode = end.kind = end.twoOperand = 0xFFFFFFFFu;
    end.precedence = 0;
    end.handler = nullptr;
    end.name[0] = 0;
    return rows;
}

} // namespace

const AM_ScriptOpcodeRow* AM_scriptOpcodes()
{
    // Built on the first call, and the initialisation of a local static is thread-safe. The rows
    // are const and stay in place, so callers may keep the pointer.
    static const Rows rows = buildRows();
    return rows.data();
}

const AM_ScriptFunctionRow* AM_scriptBuiltins()
{
    return kBuiltins;
}
