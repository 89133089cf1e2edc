// The PScript compiler and code generator on script text: the listing and
// the characters consumed, types from the left operand, prefixes and
// postfixes, statements, lexical rules, declarations, functions, object
// paths, the limits and the mended faults, and the end-to-end checks
// through the probe.
#include "ScriptRig.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::MachineRig;
namespace Op = AM_ScriptOp;

// The code of the script's compile error, 0 when it compiled.
struct Outcome
{
    // Stays 0 when the log holds no error line, so a table row that expects 0 means the script
    // compiled.
    int32_t code = 0;
    int32_t line = 0;
    // The return value of compile: the number of characters consumed, counted from the start of
    // the script.
    int32_t used = 0;
};

// Compiles on the caller's machine, so variables and functions from earlier scripts are in reach,
// and reads the error back from the log text. The fields of the result keep their zeros if no
// error was logged.
Outcome compileIn(MachineRig& rig, const std::string& script)
{
    // The capture has to exist before compile runs, since the error code and line are taken from
    // the log and not from the return value.
    LogCapture log;
    Outcome outcome;
    outcome.used = rig.compile(script);
    const std::string text = log.text();
    const size_t at = text.find("Error in Line ");
    if (at != std::string::npos)
        std::sscanf(text.c_str() + at, "Error in Line %d: Code %d", &outcome.line, &outcome.code);
    return outcome;
}

// Compiles on a machine of its own, so no name declared by an earlier script can change the
// result; declaring a variable twice, for instance, is itself an error (-3).
int32_t errorOf(const std::string& script)
{
    MachineRig rig;
    return compileIn(rig, script).code;
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

TEST(ScriptCompiler, ListsItsCodeAndCountsTheCharactersUpToTheEnd)
{
    MachineRig rig;
    LogCapture log;
    const std::string script = "float x; x = 2; if (x > 1) x = 3; ?>after";
    // The index of "after" is the count of all characters before it, so the closing "?>" belongs
    // to what compile reports as consumed.
    EXPECT_EQ(rig.compile(script), static_cast<int32_t>(script.find("after")));
    EXPECT_EQ(rig.floatValue("x"), 3.0f);
    const std::string text = log.text();
    EXPECT_NE(text.find("0:\t eol\n"), std::string::npos) << "the declaration's end of line";
    EXPECT_NE(text.find("finished compile in Line 1\n"), std::string::npos);
    // The if's branch names its offset and its target.
    int32_t branch = -1;
    // InstructionPointer is one past the last emitted instruction. The script has a single if, so
    // the scan finds its one false branch, and -1 remains if none was emitted.
    for (int32_t i = 0; i < rig.machine->InstructionPointer; ++i)
        if (rig.machine->code[i].opcode == Op::kBranchFalse)
            branch = i;
    ASSERT_GE(branch, 0);
    // The operand is relative to the branch's own index. The listing prints it as it is and then
    // the absolute target in parentheses: a branch at 10 with offset 5 would read "5 (15)".
    const int32_t offset = rig.machine->code[branch].operand.asInt();
    EXPECT_NE(text.find(std::to_string(branch) + ":\t branch not equal/false " +
                        std::to_string(offset) + " (" + std::to_string(branch + offset) + ")\n"),
              std::string::npos);
    EXPECT_NE(text.find(":\t 0 Load #i 0\n"), std::string::npos);
    // The script ends with an end of line, and the stop sentinel after it.
    EXPECT_EQ(rig.machine->code[rig.machine->InstructionPointer - 1].opcode, Op::kEndOfLine);
    EXPECT_EQ(rig.machine->code[rig.machine->InstructionPointer].handler, nullptr);
    // Without "?>" the script runs to the end of the text.
    MachineRig open;
    // "int n; n = 4;" is 13 characters long, so without an end mark the count equals the length of
    // the text.
    EXPECT_EQ(open.compile("int n; n = 4;"), 13);
    EXPECT_EQ(open.intValue("n"), 4);
}

TEST(ScriptCompiler, TheLeftOperandDecidesTheType)
{
    MachineRig rig;
    // An int on the left makes the whole operation int: 1 + 0.5 becomes 1 + 0 = 1, 3 + 0.5 becomes
    // 3, and 7 / 2 is the integer 3 even though q is a float. With the float on the left, 0.5 + 1
    // gives 1.5.
    rig.compile("float x; x = 1 + 0.5; float y; y = 0.5 + 1; int n; n = 3; float w; w = n + 0.5;"
                "int t; t = 2.9; float q; q = 7 / 2;");
    EXPECT_EQ(rig.floatValue("x"), 1.0f);
    EXPECT_EQ(rig.floatValue("y"), 1.5f);
    EXPECT_EQ(rig.floatValue("w"), 3.0f) << "w ends up equal to n";
    EXPECT_EQ(rig.intValue("t"), 2) << "a result wanted as an int truncates";
    EXPECT_EQ(rig.floatValue("q"), 3.0f);
    const std::vector<int> codes = rig.opcodes();
    // The typed variants of an operation lie at fixed distances from its base opcode, so these two
    // checks also depend on the order of the variants in AM_ScriptOp.
    EXPECT_TRUE(contains(codes, Op::kAdd + 3)) << "i+f";
    EXPECT_TRUE(contains(codes, Op::kAssign + 2)) << "f = i";
}

TEST(ScriptCompiler, PrefixesPostfixesDeclarationsAndAssignmentChains)
{
    MachineRig rig;
    rig.compile("float c; int before;");
    // Each compile on the same machine appends its code, so this index marks where the next script
    // begins and lets opcodes(declared) leave out the declarations.
    const int32_t declared = rig.machine->InstructionPointer;
    EXPECT_EQ(rig.opcodes(), (std::vector<int>{Op::kEndOfLine, Op::kEndOfLine, Op::kEndOfLine}))
        << "declarations emit only their ends of line, and the script its own";
    rig.compile("c = -0.5;");
    EXPECT_EQ(rig.floatValue("c"), -0.5f);
    std::vector<int> codes = rig.opcodes(declared);
    EXPECT_FALSE(contains(codes, Op::kNegF)) << "the minus folds into the load";
    // j takes the value of i before the step, 5 + 1 = 6, while i itself moves to 6, and k is then
    // read from the stepped i as -6.
    rig.compile("int i; int j; i = 5; j = i++ + 1; int k; k = -i; int m; m = !0; float nf; "
                "nf = !2.5;");
    EXPECT_EQ(rig.intValue("j"), 6) << "the old value";
    EXPECT_EQ(rig.intValue("i"), 6) << "stepped once";
    EXPECT_EQ(rig.intValue("k"), -6);
    EXPECT_EQ(rig.intValue("m"), 1);
    EXPECT_EQ(rig.floatValue("nf"), 1.0f);
    // The prefix steps p to 2 before either operand is added, so r is 2 + 2 = 4.
    rig.compile("int p; p = 1; int r; r = ++p + p; float a; float b; b = 8; a = b = 3;");
    EXPECT_EQ(rig.intValue("p"), 2);
    EXPECT_EQ(rig.intValue("r"), 4);
    EXPECT_EQ(rig.floatValue("a"), 3.0f);
    EXPECT_EQ(rig.floatValue("b"), 8.0f) << "only the leftmost of a chain is assigned";
    // Traced through: 2, then 2 + 3 = 5, 5 * 2 = 10, 10 - 1 = 9 and 9 / 3 = 3.
    rig.compile("float s; s = 2; s += 3; s *= 2; s -= 1; s /= 3;");
    EXPECT_EQ(rig.floatValue("s"), 3.0f);
}

// A chain of assignments gives its rightmost value to its leftmost target
// only; for an array element that is the element its own index names.
TEST(ScriptCompiler, AnAssignmentChainStoresIntoTheLeftmostElement)
{
    // With i = 1 and j = 2 the target is the middle element of fa, and fb must come out unchanged
    // in each row. In the last row the chain's value replaces the element: the result is 4, not 2
    // + 4 = 6.
    const struct
    {
        const char* statement;
        std::vector<float> left;  // fa afterwards
        std::vector<float> right; // fb afterwards
    } cases[] = {
        {"fa[i] = fb[j] = 5;", {1, 5, 3}, {7, 8, 9}},
        {"fa[i] = x = 5;", {1, 5, 3}, {7, 8, 9}},
        {"fa[i] = fb[j] = fb[0] = 6;", {1, 6, 3}, {7, 8, 9}},
        {"fa[i] += fb[j] = 4;", {1, 4, 3}, {7, 8, 9}},
    };
    for (const auto& c : cases)
    {
        // A new machine for each row, because the script declares its variables again and the
        // arrays must start from their initial values.
        MachineRig rig;
        rig.compile(std::string("float fa[3] = {1, 2, 3}; float fb[3] = {7, 8, 9}; float x; int i; "
                                "int j; i = 1; j = 2; ") +
                    c.statement);
        // A variable's slot is the index into the table of arrays for its type; float and int
        // arrays are kept in separate tables.
        const float* fa = rig.machine->variables.floatArrays[rig.find("fa")->slot];
        const float* fb = rig.machine->variables.floatArrays[rig.find("fb")->slot];
        EXPECT_EQ(std::vector<float>(fa, fa + 3), c.left) << c.statement;
        EXPECT_EQ(std::vector<float>(fb, fb + 3), c.right) << c.statement;
    }
    MachineRig ints;
    // The two indices differ on purpose. If the store used the index of ib, the 9 would land in
    // ia[1], which is checked to be still 2.
    ints.compile("int ia[2] = {1, 2}; int ib[2] = {3, 4}; int k; k = 1; ia[0] = ib[k] = 9;");
    const int32_t* ia = ints.machine->variables.intArrays[ints.find("ia")->slot];
    EXPECT_EQ(ia[0], 9);
    EXPECT_EQ(ia[1], 2);
}

TEST(ScriptCompiler, IfElseForBreakAndReturn)
{
    MachineRig rig;
    // The variables without an initial assignment rely on starting at 0: stop counts up from there
    // until 10 > 9 breaks the loop, and seen is expected to stay 0. The for loop runs five times
    // and adds 2 each time, which gives n = 10.
    rig.compile("int c; c = 7; if (c > 5) c = 1; else c = 2;"
                "int d; if (0.5) d = 3; else d = 4;"
                "int e; if (-0.9) e = 1; else e = 2; int g; if (1.2) g = 1;"
                "int n; n = 0; for (int i = 0; i < 5; i++) { n += 2; }"
                "int stop; for (;;) { stop++; if (stop > 9) break; }"
                "int seen; if (0) if (1) seen = 1; seen = 5;"
                "int after; if (1) after = 1; after = after + 1; else after = 9;");
    EXPECT_EQ(rig.intValue("c"), 1);
    EXPECT_EQ(rig.intValue("d"), 4) << "a float condition between -1 and 1 is false";
    EXPECT_EQ(rig.intValue("e"), 2);
    EXPECT_EQ(rig.intValue("g"), 1);
    EXPECT_EQ(rig.intValue("n"), 10);
    EXPECT_EQ(rig.intValue("i"), 5) << "the loop's variable is hidden after it, not gone";
    EXPECT_EQ(rig.intValue("stop"), 10) << "an empty condition is true; break leaves";
    EXPECT_EQ(rig.intValue("seen"), 0) << "the inner if swallowed the next statement";
    EXPECT_EQ(rig.intValue("after"), 2) << "an else after a plain statement is accepted";

    // Each row runs on a fresh machine and names the exact code, so a script refused for some
    // other reason fails the test. The row for -56 differs from the accepted form by a second
    // blank after the if, and the row for -60 by the length of the loop's third part.
    const struct
    {
        const char* script;
        int32_t code;
    } errors[] = {
        {"int x; if (1) x = 1; for (;;) break; else x = 2;", -58},
        {"else x = 1;", -58},
        {"break;", -62},
        {"float f(float a) { break; return a; }", -73},
        {"return 1;", -74},
        {"string s(float a) { return 1; }", -75},
        {"int x; x = 1 if (1) x = 2;", -46},
        {"int x; ++if (1) x = 2;", -45},
        {"if  (1) x = 1;", -56},
        {"int x; for (x = 0; x < 1; x = x + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 "
         "+ 1 + 1 + 1 + 1 + 1) x = 1;",
         -60},
        {"int x; for (;;) { break }", -61},
    };
    for (const auto& e : errors)
        EXPECT_EQ(errorOf(e.script), e.code) << e.script;
}

TEST(ScriptCompiler, FunctionsTheirCallsAndTheirErrors)
{
    MachineRig rig;
    // The functions are spread over several compile calls because a script that defines two of
    // them is refused with -70, as a row below shows. Here r is 1.5 * 4 + 1 = 7.
    rig.compile("float f(float a, int b) { return a * b; } float r; r = f(1.5, 4) + 1;");
    rig.compile("float g(float d) { return 2; } float x; x = 1.5 + g(0);");
    EXPECT_EQ(rig.floatValue("r"), 7.0f);
    EXPECT_EQ(rig.floatValue("x"), 3.5f) << "a call keeps the caller's partial results";
    // Recursion works only if each call has its own n: the product needs the caller's n after the
    // inner call has returned, giving 5 * 4 * 3 * 2 * 1 = 120.
    rig.compile("int fact(int n) { if (n < 2) return 1; return n * fact(n - 1); } int v; "
                "v = fact(5);");
    // The three built-in calls give 4, 2 and 3; clamp(5, 2) limits the first argument to the
    // second.
    rig.compile("float s; s = sqrt(16) + clamp(5, 2) + max(1, 3);");
    EXPECT_EQ(rig.intValue("v"), 120);
    EXPECT_EQ(rig.floatValue("s"), 9.0f);

    // Fifteen parameters are refused at the definition itself, so the script needs no call to
    // reach the error.
    const std::string fifteen = "float p(float a1, float a2, float a3, float a4, float a5, "
                                "float a6, float a7, float a8, float a9, float a10, float a11, "
                                "float a12, float a13, float a14, float a15) { return 1; }";
    const struct
    {
        std::string script;
        int32_t code;
    } errors[] = {
        {"float x; x = nothing(1);", -63},
        {"string t(float a) { } float x; x = t(1);", -64},
        {"float f(float a) { return a; } float x; x = f(1, 2);", -67},
        {"float g() { return 2; } float x; x = g();", -67},
        {"float f(float a) { return a; } float h(float a) { return a; }", -70},
        {"float x; x = sin((1));", -66},
        {"float f(float a[2]) { return 1; }", -71},
        {"float f(float a)) { return 1; }", -71},
        {"float f(float a; float b) { return 1; }", -71},
        {"float f(1) { return 1; }", -71},
        {fifteen, -71},
    };
    for (const auto& e : errors)
        EXPECT_EQ(errorOf(e.script), e.code) << e.script;
}

// The row of a user function that a call names is the keyword manager's
// one row, which the lookup of a function named in the call's arguments
// fills again: the call still runs its own function.
TEST(ScriptCompiler, ACallInTheArgumentsOfAnotherRunsEachFunction)
{
    MachineRig rig;
    rig.compile("float scaled(float p, int q) { return p * q - 1; } ?>");
    rig.compile("int tripled(int n) { return n * 3; } float r; ?>");
    // The bodies are p * q - 1 and n * 3, so a mixed-up function shows in the number. The first
    // row is 1.5 * 6 - 1 = 8, the third 3.5 * 5 - 1 = 16.5, and the last (1 * 2 - 1) * 9 - 1 = 8.
    const struct
    {
        const char* expression;
        float expected;
    } cases[] = {
        {"scaled(1.5, tripled(2))", 8.0f},
        {"scaled(tripled(1), 2)", 5.0f},
        {"scaled(0.5 + tripled(1), 2 + tripled(1))", 16.5f},
        {"tripled(scaled(2, 3))", 15.0f},
        {"max(tripled(1), scaled(1, 2))", 3.0f},
        {"scaled(scaled(1, 2), tripled(tripled(1)))", 8.0f},
    };
    for (const auto& c : cases)
    {
        // r was declared once, together with tripled, and is only assigned here, since a second
        // declaration on the same machine would be an error.
        rig.compile(std::string("r = ") + c.expression + "; ?>");
        EXPECT_EQ(rig.floatValue("r"), c.expected) << c.expression;
    }
}

// A function keeps 63 characters of its name. Two functions whose names
// begin with the same 63 characters each run their own body only when the
// names fit; a longer name is refused where it is defined, and a call never
// runs a function whose name is only the first part of the call's.
TEST(ScriptCompiler, AFunctionIsCalledByItsWholeName)
{
    // 62 characters plus one letter make exactly 63, the longest name that fits, so the two names
    // differ in their very last kept character.
    const std::string kept(62, 'f');
    MachineRig rig;
    rig.compile("float " + kept + "a(float x) { return x + 1; } ?>");
    rig.compile("float " + kept + "b(float x) { return x + 2; } ?>");
    rig.compile("float r; r = " + kept + "a(1); float q; q = " + kept + "b(1); ?>");
    EXPECT_EQ(rig.floatValue("r"), 2.0f);
    EXPECT_EQ(rig.floatValue("q"), 3.0f);
    EXPECT_EQ(compileIn(rig, "float u; u = " + kept + "ab(1); ?>").code, -63)
        << "a call of a longer name runs no function";

    // Here the shared part alone fills all 63 characters, so the names with a letter added are 64
    // long. Cut to 63 they would be the same, which is why the definition is refused instead of
    // shortened.
    const std::string longer(63, 'g');
    EXPECT_EQ(compileIn(rig, "float " + longer + "b(float x) { return x + 2; } ?>").code,
              AM_ScriptError::kFunctionNameTooLong);
    EXPECT_EQ(compileIn(rig, "float v; v = " + longer + "b(1); ?>").code, -63);
    // The capture inside compileIn ends with that call and returns just the numbers, so checking
    // the wording of the message takes a capture held by the test.
    LogCapture log;
    rig.compile("float " + longer + "a(float x) { return x + 1; } ?>");
    EXPECT_TRUE(log.contains("ERROR can't define function " + longer +
                             "a: the name is longer than 63 characters in Line 1\n"))
        << log.text();
}

TEST(ScriptCompiler, LexicalRules)
{
    {
        MachineRig rig;
        LogCapture log;
        // The counts include the comment marks and inner line ends but not the newline that closes
        // a line comment: "// a note" is 9, and the block comment is 6 + 1 + 8 = 15. The four
        // newlines, one of them inside the block comment, bring the line number from 1 to 5.
        rig.compile("// a note\nint x; /* two\nlines */ x = 3;\n\t\n int y; y = x;");
        EXPECT_EQ(rig.intValue("y"), 3);
        EXPECT_TRUE(log.contains("Commented out 9 chars in line 1!\n"));
        EXPECT_TRUE(log.contains("Commented out 15 chars in line 2!\n"));
        EXPECT_EQ(rig.machine->line, 5u);
    }
    // These characters are reported but do not stop the compile: the statement goes on and still
    // stores a value.
    for (const char c : {'&', '|', '^', '~', '%', ':', '#'})
    {
        MachineRig rig;
        LogCapture log;
        rig.compile(std::string("int x; int a; int b; a = 1; b = 2; x = a ") + c + " b;");
        EXPECT_TRUE(
            log.contains(std::string("ERROR: Unknown instruction in Line 1: '") + c + "'\n"))
            << c;
        EXPECT_EQ(rig.intValue("x"), 2) << "the second operand replaces the first";
    }
    {
        MachineRig rig;
        LogCapture log;
        // Five oddities in one script: a control character, a string, a character constant and a
        // question mark are each logged by their own message, and the checks look for the messages
        // alone, not for an error code.
        rig.compile("int x; x = 1;\x01 x = 2; \"text\" 'c' x = x ? 1;");
        EXPECT_TRUE(log.contains("Ouch, read character 1 on line 1\n"));
        EXPECT_TRUE(log.contains("oh, a constant integer array"));
        EXPECT_TRUE(log.contains("oh, an integer constant"));
        EXPECT_TRUE(log.contains("Conditional Operator not yet implemented. Line 1\n"));
    }
    const struct
    {
        const char* script;
        int32_t code;
        int32_t line;
    } errors[] = {
        {"float z;\nz = 1.2.3;", -7, 2},
        {"int z;\n\n z = 12f;", -8, 3},
        {"int z; z = z 5;", -10, 1},
        {"int z; z = 1 .;", -25, 1},
        {"int z; z[1] = 2;", -6, 1},
        {"int z; z = 1];", -17, 1},
        {"int z; z = (1;", -28, 1},
        {"int z; z = 1); ", -24, 1},
        {"int z; z = (); ", -55, 1},
        {"int z; z = z (1); ", -21, 1},
        {"int z; z = 1, 2;", -39, 1},
        {"int z; z = * 2;", -32, 1},
        {"int z; z = / 2;", -33, 1},
        {"int z; z = + 2;", -30, 1},
        {"int z; = 2;", -42, 1},
        {"int z; z = 1 !;", -59, 1},
        {"int z; 3 = 2;", -31, 1},
        {"int z; 3++;", -29, 1},
        {"int z; z = (1 ?> 2);", -50, 1},
        {"int z; z = 1 + { 2 };", -37, 1},
        {"}", -38, 1},
        // Line ends in a for statement's third part count for its body and
        // for what follows the loop.
        {"int i; float x;\nfor (i = 0; i < 3; i = i\n + 1)\n{ x = 1; }\n\nx = 1.2.3;", -7, 6},
        {"int i;\r\nfor (i = 0; i < 3; i++\r\n\r\n)\r\n i = 1.2.3;", -7, 5},
    };
    for (const auto& e : errors)
    {
        MachineRig rig;
        const Outcome outcome = compileIn(rig, e.script);
        EXPECT_EQ(outcome.code, e.code) << e.script;
        EXPECT_EQ(outcome.line, e.line) << e.script;
    }
}

// A comment ends before a "?>", which ends the script there: what follows
// is the preset's text again. A block comment so cut short (or left open to
// the text's end) is named with the line it began on.
TEST(ScriptCompiler, ACommentEndsAtTheScriptsEnd)
{
    // Each script sets x before its comment begins, so x == 1 shows that the code before the
    // comment still runs, even where the block comment stays open.
    const struct
    {
        const char* script;
        bool leftOpen;
    } cases[] = {
        {"float x; x = 1; // louder ?>Cut=3\n", false},
        {"float x; x = 1; //?>Cut=3\n", false},
        {"float x;\nx = 1; /* louder\n ?>Cut=3\n", true},
        {"float x; x = 1; /* louder */ ?>Cut=3 */\n", false},
    };
    for (const auto& c : cases)
    {
        MachineRig rig;
        LogCapture log;
        const std::string script = c.script;
        EXPECT_EQ(rig.compile(script), static_cast<int32_t>(script.find("Cut"))) << script;
        EXPECT_EQ(rig.floatValue("x"), 1.0f) << script;
        EXPECT_FALSE(log.contains("Error in Line")) << script;
        EXPECT_EQ(log.contains("ERROR: the comment opened with /* in Line 2 is not closed before "
                               "the script's end\n"),
                  c.leftOpen)
            << script;
    }
    MachineRig rig;
    LogCapture log;
    rig.compile("float x; x = 1;\n\n/* never closed");
    EXPECT_EQ(rig.floatValue("x"), 1.0f);
    EXPECT_TRUE(log.contains(
        "ERROR: the comment opened with /* in Line 3 is not closed before the script's end\n"));
}

// Only a semicolon ends a statement: one that the script's end cuts off is
// not run, and the log says so with the line; a script that ends after a
// whole statement, block, loop, function or comment says nothing of it.
TEST(ScriptCompiler, AStatementCutOffByTheScriptsEndIsNamed)
{
    // The cut-off assignments would set x to 3, so x staying at 1 proves they did not run. A lone
    // "-" already counts as a statement begun, while blanks, a comment or a closing brace at the
    // end do not.
    const struct
    {
        const char* script;
        bool cutOff;
    } cases[] = {
        {"float x; x = 1; x = 3 ?>", true},
        {"float x; x = 1;\n x = 3", true},
        {"float x; x = 1; x = 3 // three ?>", true},
        {"float x; x = 1; -", true},
        {"float x; x = 1; ?>", false},
        {"float x; x = 1;  \t", false},
        {"float x; x = 1; { x = 1; } ?>", false},
        {"float x; x = 1; if (x > 2) x = 3; else { x = 1; } ?>", false},
        {"float x; int i; x = 1; for (i = 0; i < 2; i++) { } ?>", false},
        {"float x; x = 1; float f(float a) { return a; } ?>", false},
        {"float x; x = 1; // done", false},
    };
    for (const auto& c : cases)
    {
        MachineRig rig;
        LogCapture log;
        rig.compile(c.script);
        EXPECT_EQ(rig.floatValue("x"), 1.0f) << c.script;
        // A cut-off statement is a message and not a compile error: the statements before it are
        // kept and run.
        EXPECT_FALSE(log.contains("Error in Line")) << c.script;
        const std::string named = std::string("ERROR: the statement before the script's end in "
                                              "Line ") +
                                  (std::strchr(c.script, '\n') ? "2" : "1") +
                                  " has no ';', so it is not run\n";
        EXPECT_EQ(log.contains(named), c.cutOff) << c.script << "\n" << log.text();
    }
}

TEST(ScriptCompiler, DeclarationsAndInitialisers)
{
    MachineRig rig;
    LogCapture log;
    // Initialisers may be expressions, and each value is converted to the element type: 1 + 2
    // gives 3 and 5.9 becomes 5 in the int array. With k = 2, e is a[2] + a[0] = 3 + 1 = 4.
    rig.compile("float a[3] = {1, 2.5, 1 + 2}; int k; k = 2; float e; e = a[k] + a[0];"
                "int list[2] = {4, 5.9}; float p, q = 2; const float c = 1;");
    EXPECT_EQ(rig.floatValue("e"), 4.0f);
    const float* elements = rig.machine->variables.floatArrays[rig.find("a")->slot];
    EXPECT_EQ(elements[1], 2.5f);
    EXPECT_EQ(elements[2], 3.0f);
    EXPECT_EQ(rig.machine->variables.intArrays[rig.find("list")->slot][1], 5);
    EXPECT_EQ(rig.floatValue("q"), 2.0f);
    EXPECT_EQ(rig.floatValue("c"), 1.0f);
    EXPECT_TRUE(log.contains("Array init with 3 arguments"));

    // errorOf opens a second capture while this one is still alive, and the next check needs the
    // text to reach this outer one as well. Clearing first makes sure the message comes from the
    // script that follows.
    log.clear();
    EXPECT_EQ(errorOf("float a[2] = {1, 2, 3};"), -53);
    EXPECT_TRUE(log.contains("NumArguments 3 -> a length 2\n"));
    // A comma after a value is refused with -39, though the list "p, q = 2" above compiles. The
    // last two rows mark the limit for variable names: 31 characters fit and 32 do not, well below
    // the 63 of a function name.
    const struct
    {
        std::string script;
        int32_t code;
    } errors[] = {
        {"float a = 1, b = 2;", -39},
        {"float a[0];", -13},
        {"float a[];", -15},
        {"float a[2;", -51},
        {"float a[2] = {1, , 2};", -41},
        {"float a; float a;", -3},
        {"float a b;", -52},
        {"const a;", -14},
        {"int x; x = 1; float Core.y;", -1},
        {"int x; x float y;", -2},
        {"float;", -4},
        {"float ++y;", -44},
        {"float a[2]; float b; b = a;", -23},
        {"string s;", -15},
        {"float " + std::string(32, 'n') + ";", -15},
        {"float " + std::string(31, 'n') + ";", 0},
    };
    for (const auto& e : errors)
        EXPECT_EQ(errorOf(e.script), e.code) << e.script;
}

TEST(ScriptCompiler, ObjectPathsReadAndWriteParameters)
{
    qxr_test::ScriptPatch patch;
    // The machine is handed a pointer to the patch's key words, so the patch is declared first and
    // is destroyed after the machine.
    MachineRig rig(&patch.keyWords());
    // Modules and parameters are numbered from 1 in a script but from 0 in patch.value, so Chan2
    // is channel 1 there. Chan1.Level2 holds 20, hence 21 in Chan2.Level1; the Level1 values start
    // at 10 and become 15 by the += and 11 by the ++.
    rig.compile("float v; v = Chan1.Level2; Chan2.Level1 = v + 1; float w; w = Chan[3].Level1;"
                "int k; k = 2; Chan[k].Level[3] = 44; int m; m = Chan1.Mode.max;"
                "Chan1.Level1 += 5; Chan3.Level1++;");
    EXPECT_EQ(rig.floatValue("v"), 20.0f);
    EXPECT_EQ(patch.value(1, qxr_test::kChLevel1), 21.0f);
    EXPECT_EQ(rig.floatValue("w"), 10.0f);
    EXPECT_EQ(patch.value(1, qxr_test::kChLevel3), 44.0f);
    EXPECT_EQ(rig.intValue("m"), 3);
    EXPECT_EQ(patch.value(0, qxr_test::kChLevel1), 15.0f);
    EXPECT_EQ(patch.value(2, qxr_test::kChLevel1), 11.0f);

    const struct
    {
        const char* script;
        int32_t code;
    } errors[] = {
        {"float x; x = Chan1.Nothing;", -68},
        {"float x; x = Chan1.5;", -9},
        {"float x; x = Chan1.(1);", -19},
        {"float x; x = Chan1.doIt(1);", -68},
    };
    for (const auto& e : errors)
        EXPECT_EQ(errorOf(e.script), e.code) << e.script;
    // errorOf builds its machine without the patch's key words, so there Chan1 itself is unknown.
    // This repeats the first row on a machine that knows Chan1, where the missing parameter alone
    // must give the same code.
    MachineRig paths(&patch.keyWords());
    EXPECT_EQ(compileIn(paths, "float x; x = Chan1.Nothing;").code, -68);
}

// A value that is no number changes no parameter a script writes by its
// path, integer or float: the set path refuses it. Infinities go to the
// ends of the range, and a fraction written to an integer parameter is
// truncated. A script's own int variable still takes NaN as 0.
TEST(ScriptCompiler, ObjectPathWritesOfNonFiniteValues)
{
    // z is 0, so z / z is NaN and 1.0 / z an infinity. Mode starts at 1 with a range of 0 to 3,
    // and Level3 starts at 30 with an upper end of 100, so a refused write shows the start value
    // and an infinite one the end of the range.
    const struct
    {
        const char* write;
        qxr_test::ChannelLocal local;
        float expected;
    } cases[] = {
        {"Chan1.Mode = z / z;", qxr_test::kChMode, 1.0f},
        {"Chan1.Level3 = z / z;", qxr_test::kChLevel3, 30.0f},
        {"Chan1.Mode = 1.0 / z;", qxr_test::kChMode, 3.0f},
        {"Chan1.Mode = -1.0 / z;", qxr_test::kChMode, 0.0f},
        {"Chan1.Level3 = 1.0 / z;", qxr_test::kChLevel3, 100.0f},
        {"Chan1.Mode = z + 2.7;", qxr_test::kChMode, 2.0f},
        {"Chan1.Mode += z / z;", qxr_test::kChMode, 1.0f},
        {"Chan[1].Mode = z / z;", qxr_test::kChMode, 1.0f},
    };
    for (const auto& c : cases)
    {
        // A new patch for each row, since a write that goes through stays in the parameter and
        // would change the start value for the next row.
        qxr_test::ScriptPatch patch;
        MachineRig rig(&patch.keyWords());
        rig.compile(std::string("float z; z = 0; int i; i = z / z; ") + c.write);
        EXPECT_EQ(patch.value(0, c.local), c.expected) << c.write;
        EXPECT_EQ(rig.intValue("i"), 0) << c.write;
    }
}

// A name or a path that stands for nothing is named in the log with its
// line, beside the error code it leads to.
TEST(ScriptCompiler, AnUnknownNameOrPathIsNamedWithItsLine)
{
    qxr_test::ScriptPatch patch;
    const struct
    {
        const char* script;
        // A part of the log text that must appear; the last row stops early and so leaves the rest
        // of the message open.
        const char* logged;
    } cases[] = {
        {"float x;\nq = 3;", "unknown name 'q' in Line 2"},
        {"float x;\n\nx = Chan1.Nothing;", "object path 'Chan1.Nothing' names no module, "
                                           "parameter or method in Line 3"},
        {"float x; x = Chan1.doIt(1);", "object path 'Chan1.doIt' names no module"},
    };
    for (const auto& c : cases)
    {
        MachineRig rig(&patch.keyWords());
        LogCapture log;
        rig.compile(c.script);
        EXPECT_TRUE(log.contains(c.logged)) << c.script << "\n" << log.text();
    }
}

TEST(ScriptCompiler, LimitsOfEntriesAndRegisters)
{
    // 131 plain operands reach the limit behind -34. In double parentheses 71 values are already
    // too many and end in a different code: -36 for floats and -35 for ints.
    std::string many = "float x; x = 1";
    for (int k = 0; k < 130; ++k)
        many += " + 1";
    EXPECT_EQ(errorOf(many + ";"), -34);
    std::string floats = "float x; x = ((1.5))";
    std::string ints = "int n; n = ((1))";
    for (int k = 0; k < 70; ++k)
    {
        floats += " + ((1.5))";
        ints += " + ((1))";
    }
    EXPECT_EQ(errorOf(floats + ";"), -36);
    EXPECT_EQ(errorOf(ints + ";"), -35);
    // The parentheses are left unclosed and the statement unfinished: the depth limit has to stop
    // the compiler on the way in, before it could miss a closing parenthesis.
    std::string deep = "int x; x = ";
    for (int k = 0; k < 100; ++k)
        deep += "(";
    EXPECT_EQ(errorOf(deep + "1"), AM_ScriptError::kTooDeep);
    // Nested statements run into the same depth error as nested parentheses, here with 100 ifs and
    // no braces.
    std::string ifs;
    for (int k = 0; k < 100; ++k)
        ifs += "if (1) ";
    EXPECT_EQ(errorOf("int x; " + ifs + "x = 1;"), AM_ScriptError::kTooDeep);
}

TEST(ScriptCompiler, OverlongWordsAndAFullCodeArrayAreRefused)
{
    // At 200 characters the limit for a single word applies before the one for variable names,
    // which gives -15. Numbers and the parts of an object path fall under the same word limit.
    EXPECT_EQ(errorOf("float " + std::string(200, 'w') + ";"), AM_ScriptError::kWordTooLong);
    EXPECT_EQ(errorOf("float x; x = " + std::string(130, '1') + ";"), AM_ScriptError::kWordTooLong);
    EXPECT_EQ(errorOf("float x; x = Chan1." + std::string(130, 'p') + ";"),
              AM_ScriptError::kWordTooLong);

    MachineRig rig;
    // The statements have no blanks and do nothing new; their number alone is meant to fill the
    // code array.
    std::string statements = "int x;";
    for (int k = 0; k < 10000; ++k)
        statements += "x=1;";
    const Outcome outcome = compileIn(rig, statements);
    EXPECT_EQ(outcome.code, AM_ScriptError::kCodeFull);
    // The machine was new, so 0 is its position before the script: the thousands of statements
    // that did fit are taken back too.
    EXPECT_EQ(rig.machine->InstructionPointer, 0) << "nothing of it is left";
    EXPECT_EQ(rig.intValue("x"), 0);
    // The machine takes scripts again.
    rig.compile("x = 5;");
    EXPECT_EQ(rig.intValue("x"), 5);
}

TEST(ScriptCompiler, AFailedScriptLeavesNothingToRunAndIsSkippedToItsEnd)
{
    MachineRig rig;
    rig.compile("float kept; kept = 1; ?>");
    const int32_t before = rig.machine->InstructionPointer;
    // The function is complete before the bad number is reached, so the failure comes after a
    // definition that must be undone. Had any of this script run, kept would no longer be 1.
    const std::string failing = "float f(float a) { kept = 7; return 5; } kept = 1.2.3; ?>rest";
    const Outcome outcome = compileIn(rig, failing);
    EXPECT_EQ(outcome.code, -7);
    EXPECT_EQ(outcome.used, static_cast<int32_t>(failing.find("rest")))
        << "the reader goes on behind the script's end";
    // The position returns to where the first script ended and not to 0, so code compiled earlier
    // on this machine stays.
    EXPECT_EQ(rig.machine->InstructionPointer, before);
    EXPECT_EQ(compileIn(rig, "float y; y = f(1);").code, -63) << "its function went with it";
    EXPECT_EQ(rig.floatValue("kept"), 1.0f);
    // The failed script had opened a function body; no scope may stay open when the machine takes
    // its next script.
    EXPECT_EQ(rig.machine->scopeLevel, 0u);
}

TEST(ScriptCompiler, ScriptsOfOneMachineShareVariablesAndFunctions)
{
    MachineRig rig;
    rig.compile("float shared; shared = 2.5; float twice(float a) { return a * 2; } ?>");
    // Both names come from the script before, which had its own end mark: 2.5 * 2 = 5.
    rig.compile("float got; got = twice(shared); ?>");
    EXPECT_EQ(rig.floatValue("got"), 5.0f);
}

// Runs the probe program in a process of its own and returns its exit status and both output
// streams. Each argument is a separate string, so a script with blanks stays in one piece.
qxr_test::ProcessResult probe(const std::vector<std::string>& args)
{
    return qxr_test::runProcess(QXR_TEST_BIN_DIR "/pscript_probe", args, {});
}

TEST(ScriptCompilerEndToEnd, AScriptRunsAndItsVariablesAreDumped)
{
    const std::string script = "<?float x; x = 1 + 0.5; float y; y = 0.5 + 1; ?>";
    const qxr_test::ProcessResult r = probe({"pscript", script});
    ASSERT_EQ(r.status, 0) << r.err;
    // Standard output carries the count alone. It leaves out the two characters of the opening
    // "<?" and includes the closing "?>"; the listing and the variables go to standard error.
    EXPECT_EQ(r.out, std::to_string(script.size() - 2) + "\n");
    EXPECT_NE(r.err.find("x = 1.00\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("y = 1.50\n"), std::string::npos);
}

TEST(ScriptCompilerEndToEnd, AScriptThatFailsToCompileRunsNothing)
{
    const qxr_test::ProcessResult r = probe({"pscript", "<? float z; z = 1.2.3; ?>"});
    // A script that does not compile is still a normal run of the probe: the status is 0 and the
    // failure shows in the error text.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Error in Line 1: Code -7\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(":\t eol\n"), std::string::npos) << "no listing, no run";
    // z was declared before the fault, so it is still dumped, with the 0 it started from.
    EXPECT_NE(r.err.find("z = 0.00\n"), std::string::npos);
}

} // namespace
