// PScript object paths: the splitter of dotted path texts, the attribute
// words, and the accessors through which compiled scripts read and write
// parameters, module facts and the global counts, and call module methods.
// The only way a script reaches the patch.
//
// Thread: the thread that parses the preset text.
#pragma once

#include <cstdint>

class AM_AudioObject;
class AM_ParaMan;
class KeyWordMan;
struct AM_ScriptMachine;
struct ParamInfo;

namespace AM_ScriptPath
{
constexpr int kMaxParts = 8;

// Splits text at each '.' into the keyword manager's path parts, part 0
// first, each zero-terminated; parts past the count are emptied. A ninth
// and later part logs the seven-dots line and is written over part 7.
// Returns the number of parts (an empty text gives one empty part), or -1
// with a log line when a part is longer than 31 characters; the parts are
// then not to be used.
int parse(KeyWordMan* keyWords, const char* text);
// The attribute kind of a word (0 for an empty word), -1 for other words.
int attributeCode(const char* word);
} // namespace AM_ScriptPath

// Attribute kinds.
namespace AM_ScriptAttribute
{
constexpr int32_t kValue = 0;
constexpr int32_t kType = 1;
constexpr int32_t kId = 2;
constexpr int32_t kMin = 3;
constexpr int32_t kMax = 4;
constexpr int32_t kModuleID = 5;
constexpr int32_t kModSource = 6;
} // namespace AM_ScriptAttribute

// The per-segment indices of a path: the int register of each bracket
// (-1 for a segment without one) and the value copied from it before use.
struct AM_ScriptIndices
{
    int16_t values[8] = {};
    int8_t registers[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

    // Copies each bracket's int register, held within the 16-bit range.
    void take(const int32_t* intRegisters);
};

// An object the keyword manager owns for a compiled script.
class AMM_ObjectAccessor
{
public:
    AMM_ObjectAccessor() = default;
    // Destroys the rest of the chain too (iteratively).
    virtual ~AMM_ObjectAccessor();
    AMM_ObjectAccessor(const AMM_ObjectAccessor&) = delete;
    AMM_ObjectAccessor& operator=(const AMM_ObjectAccessor&) = delete;

    AMM_ObjectAccessor* next = nullptr;
};

// A value a path names. Reads of anything out of range give 0; writes to
// anything out of range do nothing.
class AMM_ObjectProperty : public AMM_ObjectAccessor
{
public:
    virtual int32_t getInt() = 0;
    virtual float getFloat() = 0;
    virtual void setInt(int32_t value);
    virtual void setFloat(float value);

    AM_ScriptIndices indices;
    uint32_t valueType = 0; // 0 float, 1 int
    uint8_t valid = 1;
};

// Shared by the two parameter accessors: reads of a descriptor by kind and
// the guarded write.
class AM_ParameterReads : public AMM_ObjectProperty
{
public:
    explicit AM_ParameterReads(AM_ParaMan* owner, int32_t kind) : kind(kind), owner(owner) {}

    int32_t kind; // attribute kind
    AM_ParaMan* owner;

protected:
    float readFloat(const ParamInfo* info);
    int32_t readInt(const ParamInfo* info);
    // True when a value write to info may go ahead (kind 0, a writable
    // type); the type-5 reference check and the flag checks come after.
    bool writable(const ParamInfo* info) const;
};

// A parameter of a module, or of a family of modules, parameters and
// sub-parameters.
class AM_ParamProperty : public AM_ParameterReads
{
public:
    AM_ParamProperty(AM_ParaMan* owner, int32_t kind) : AM_ParameterReads(owner, kind) {}

    int32_t getInt() override { return readInt(findDescriptor()); }
    float getFloat() override { return readFloat(findDescriptor()); }
    void setFloat(float value) override;
    // The descriptor the current index values select, or null.
    const ParamInfo* findDescriptor();

    uint32_t moduleCount = 1;
    uint32_t count = 1;
    int32_t stride = 0;
    uint32_t subCount = 1;
    int32_t subStride = 0;
    uint32_t wholeTable = 0;
    const ParamInfo* descriptors[8] = {};
};

// Any parameter of a module chosen at run time.
class AM_AnyParamProperty : public AM_ParameterReads
{
public:
    AM_AnyParamProperty(AM_ParaMan* owner, int32_t kind) : AM_ParameterReads(owner, kind) {}

    int32_t getInt() override { return readInt(resolve()); }
    float getFloat() override { return readFloat(resolve()); }
    void setFloat(float value) override;
    const ParamInfo* resolve();

    uint32_t moduleCount = 0;
    int32_t moduleIndices[8] = {}; // a first entry of -1: any module
};

// A fact of a module chosen at run time: active, index, parameter count.
class AM_AnyModuleProperty : public AMM_ObjectProperty
{
public:
    enum : int32_t
    {
        kActive = 0,
        kIndex = 1,
        kParameterCount = 2
    };
    AM_AnyModuleProperty(AM_ParaMan* owner, int32_t kind) : kind(kind), owner(owner) {}

    int32_t getInt() override;
    float getFloat() override { return static_cast<float>(getInt()); }
    AM_AudioObject* resolve();

    int32_t kind;
    AM_ParaMan* owner;
    uint32_t moduleCount = 0;
    int32_t moduleIndices[8] = {};
};

// The number of modules (kind 0) or of parameters (kind 1).
class AM_GlobalProperty : public AMM_ObjectProperty
{
public:
    AM_GlobalProperty(AM_ParaMan* owner, int32_t kind) : kind(kind), owner(owner) { valueType = 1; }

    int32_t getInt() override;
    float getFloat() override { return static_cast<float>(getInt()); }

    int32_t kind;
    AM_ParaMan* owner;
};

// What a module returns for a method call. No module of this product
// answers one; the record is the seam for modules that will.
class AM_AudioObjectMethod : public AMM_ObjectAccessor
{
public:
    static constexpr int kMaxArguments = 7;

    // The method's result for the arguments in its slots.
    virtual int32_t invokeInt(AM_ScriptMachine* machine);
    virtual float invokeFloat(AM_ScriptMachine* machine);

    AM_ScriptIndices indices;
    int32_t count = 0; // the result plus the arguments
    // 'F'/'I' result, then 'F' float, 'I' int, 'f' float array, 'i' int
    // array arguments.
    char signature[16] = {};
    union Argument
    {
        float f;
        int32_t i;
        uint64_t raw;
    } arguments[kMaxArguments] = {};
    uint32_t moduleCount = 0;
    AM_AudioObject* modules[8] = {};
};
