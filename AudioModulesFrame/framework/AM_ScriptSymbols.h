// PScript name tables: the variable store with its lexical scopes, the user
// function symbols, the function rows the compiler calls through, the scope
// stack entries and the keyword manager that resolves function names and
// object paths.
//
// Thread: the thread that parses the preset text holding the scripts. One
// machine and its keyword manager are used by one thread at a time; nothing
// here is locked.
#pragma once

#include <cstdint>

struct AM_ScriptMachine;
class AMM_ObjectAccessor;
class AMM_ObjectProperty;
class AM_AudioObjectMethod;

// Every instruction handler of the script machine.
using AM_ScriptHandler = void (*)(AM_ScriptMachine* machine);

// Variable types.
namespace AM_ScriptType
{
constexpr uint32_t kFloat = 0;
constexpr uint32_t kInt = 1;
constexpr uint32_t kFloatArray = 2;
constexpr uint32_t kIntArray = 3;
} // namespace AM_ScriptType

// One declared variable.
struct AM_ScriptVariable
{
    static constexpr int kNameBytes = 32;

    char name[kNameBytes];
    uint32_t slot;       // index into the value array or array table of its type
    uint32_t type;       // AM_ScriptType
    uint32_t length;     // elements of an array; 0 for scalars
    uint32_t reserved;   // always 0; a record with another value never matches
    uint32_t scopeLevel; // of the declaring statement, set by the compiler
    AM_ScriptVariable* next;
};

// The variables of one preset text. A name of n characters lives in list
// n - 1; names of 32 or more characters are refused, so list 31 stays empty.
struct AM_ScriptVariables
{
    static constexpr int kLists = 32;
    static constexpr int kScalars = 256;
    static constexpr int kArrays = 16;
    // The longest array a script may declare. Sizes come from preset texts;
    // larger ones are refused as allocation failures.
    static constexpr uint32_t kMaxArrayLength = 65536;

    AM_ScriptVariable* lists[kLists];
    AM_ScriptVariable* retired; // variables of closed scopes
    float floatValues[kScalars];
    int32_t intValues[kScalars];
    float* floatArrays[kArrays];
    int32_t* intArrays[kArrays];
    uint32_t floatArrayLengths[kArrays];
    uint32_t intArrayLengths[kArrays];
    uint32_t counts[4]; // variables created so far, per type

    // baseType 0 float, 1 int (a higher one fails); length 0 for a scalar.
    // Returns the existing record for a repeated identical declaration,
    // null (with a log line) for every failure.
    static AM_ScriptVariable* create(AM_ScriptMachine* machine, const char* name, uint32_t baseType,
                                     uint32_t length);
    static AM_ScriptVariable* findInList(AM_ScriptVariable* first, const char* name);
    // Logs every variable (visible ones first, then the retired ones),
    // frees the records and the scope stack, and clears the keyword
    // manager's functions and accessors. Used once, after the preset text.
    static void dump(AM_ScriptMachine* machine);
    // The list a name belongs to.
    static int listOf(const char* name);
};

// A user function (and "main", which the keyword manager starts with).
struct AM_Symbol
{
    static constexpr int kNameBytes = 64;
    static constexpr int kSignatureBytes = 16;
    // The signature holds the result and at most 14 parameters.
    static constexpr int kMaxParameters = 14;

    // Copies at most 63 characters of name.
    AM_Symbol(const char* name, uint32_t codePosition);
    // Destroys the rest of the chain too (iteratively).
    ~AM_Symbol();
    AM_Symbol(const AM_Symbol&) = delete;
    AM_Symbol& operator=(const AM_Symbol&) = delete;

    uint32_t codePosition;
    char name[kNameBytes];
    uint32_t count;                  // signature characters: the result plus one per parameter
    char signature[kSignatureBytes]; // 'F' float, 'I' int, 'C' text
    AM_ScriptVariable* parameters[kMaxParameters + 1];
    AM_Symbol* next;
};

// A callable function: a row of the built-in table or a user function.
struct AM_ScriptFunctionRow
{
    char name[32];
    char signature[16];
    uint32_t count;
    AM_ScriptHandler handler;
    AM_Symbol* data; // the user function; null for built-ins
};

// An entry of the scope stack.
class ExpScope
{
public:
    explicit ExpScope(AM_ScriptMachine* owner);
    virtual ~ExpScope() = default;
    virtual uint8_t kind() const { return kindByte; }
    virtual bool enter();
    // False once the depth is back to 0.
    virtual bool leave();
    virtual bool hasFlag() const { return flag != 0; }

    ExpScope* next = nullptr;
    int32_t depth = 0;
    AM_ScriptMachine* machine;
    uint32_t flag = 0;
    uint8_t kindByte = 1;
};

// The compiler's view of the names outside the script: functions and object
// paths. The base knows the built-in functions and the user functions; the
// parameter manager's ParamKeyWords resolves paths.
class KeyWordMan
{
public:
    static constexpr int kPathParts = 8;
    static constexpr int kPartBytes = 32;

    KeyWordMan() = default;
    virtual ~KeyWordMan();
    KeyWordMan(const KeyWordMan&) = delete;
    KeyWordMan& operator=(const KeyWordMan&) = delete;

    // A built-in row (built-ins win over user functions of the same name)
    // or the function row filled for a user function, or null. The row is
    // overwritten by the next call.
    virtual AM_ScriptFunctionRow* findFunction(const char* name);
    virtual AMM_ObjectProperty* findObject(const char* path, char next);
    virtual AM_AudioObjectMethod* findObjectFunction(const char* path);
    // Takes ownership.
    virtual void addAccessor(AMM_ObjectAccessor* accessor);
    virtual void addFunction(AM_Symbol* symbol);
    // Destroys both lists and clears the context word.
    virtual void clear();
    virtual uint32_t getTextPosition() = 0;
    virtual void setTextPosition(uint32_t position) = 0;
    virtual bool getPathValue(const char* path, float* out) = 0;
    virtual bool setPathValue(const char* path, float value) = 0;
    virtual intptr_t callPathMethod(const char* path, void* a, int32_t b, intptr_t c);
    virtual void setContext(uint64_t word) { context = word; }
    virtual uint64_t getContext() { return context; }

    // Destroys the accessors and functions added after the marks (a nested
    // preset text releases only what its own scripts made).
    void releaseTo(AMM_ObjectAccessor* accessorMark, AM_Symbol* functionMark);
    AMM_ObjectAccessor* getAccessors() const { return accessors; }
    AM_Symbol* getFunctions() const { return functions; }
    // Script machines working with this manager right now.
    int32_t activeMachines = 0;

    char pathParts[kPathParts][kPartBytes] = {};

protected:
    AMM_ObjectAccessor* accessors = nullptr;
    uint64_t context = 0;
    AM_Symbol* functions = nullptr;
    AM_ScriptFunctionRow functionRow = {};
};
