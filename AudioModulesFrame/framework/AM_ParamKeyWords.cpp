// ParamKeyWords: the resolution of object paths into accessors.
#include "AudioModulesFrame/framework/AM_ParamKeyWords.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ScriptPath.h"

#include <cstring>

namespace
{

// Resolves the object paths of scripts into accessors for globals, module facts, parameters and
// methods. Parsing leaves the pieces of a path in pathParts, which the finders then read, so a
// path must be resolved before the next one is parsed. findObject settles the modules and the
// attribute, then hands over to the finder for that kind of object; parameters go through
// findParameter and end in placeInModules. A trailing '@' stands for a numbered family, found by
// trying names with 1, 2 and so on. Null means that the path did not resolve.
constexpr int kMaxModuleFamily = 8;
constexpr int kMaxParameterFamily = 256;
constexpr int kNameRoom = 96;

bool endsWithAt(const char* part)
{
    // The length test keeps an empty part from reading the byte before its start.
    const size_t length = std::strlen(part);
    return length > 0 && part[length - 1] == '@';
}

// A part without its trailing '@'.
void stemOf(const char* part, char (&stem)[KeyWordMan::kPartBytes])
{
    // This copies the whole array whatever the text's length, so part must point to kPartBytes
    // readable bytes, as the entries of pathParts do.
    std::memcpy(stem, part, sizeof stem);
    const size_t length = std::strlen(stem);
    if (length > 0 && stem[length - 1] == '@')
        stem[length - 1] = 0;
}

// Counts the members k = 1, 2, ... 256 of a parameter family in module,
// whose names nameOf(k) writes, up to the first whose ID is below lowest.
// The first two members give the first ID and the stride.
template <typename NameOf>
uint32_t countFamily(AM_ParaMan* owner, int32_t module, int32_t lowest, NameOf nameOf,
                     int32_t* first, int32_t* stride)
{
    uint32_t found = 0;
    *first = -1;
    *stride = 0;
    // IDs 40, 44 and 48 give first 40, stride 4 and a count of 3. Members after the second are
    // only counted, so a family's IDs must be evenly spaced. A single member leaves the stride at
    // 0.
    for (int32_t k = 1; k <= kMaxParameterFamily; ++k)
    {
        char name[kNameRoom];
        nameOf(k, name);
        const int32_t id = owner->findParameterInModule(module, name);
        if (id < lowest)
            break;
        if (found == 0)
            *first = id;
        else if (found == 1)
            *stride = id - *first;
        ++found;
    }
    return found;
}

// The value type of a parameter accessor: int for the integer attributes,
// and for value, min and max of integer and reference parameters.
bool integerAttribute(int32_t kind)
{
    return kind == AM_ScriptAttribute::kType || kind == AM_ScriptAttribute::kId ||
           kind == AM_ScriptAttribute::kModuleID || kind == AM_ScriptAttribute::kModSource;
}

uint32_t valueTypeFor(int32_t kind, const ParamInfo& info)
{
    // Tested first because these attributes are integers whatever the type of the parameter.
    if (integerAttribute(kind))
        return 1;
    const bool numberAttribute = kind == AM_ScriptAttribute::kValue ||
                                 kind == AM_ScriptAttribute::kMin ||
                                 kind == AM_ScriptAttribute::kMax;
    return numberAttribute &&
                   (info.type == AM_ParamType::kInteger || info.type == AM_ParamType::kReference)
               ? 1
               : 0;
}

} // namespace

ParamKeyWords::ParamKeyWords(AM_ParaMan* manager) : owner(manager)
{
    addFunction(new AM_Symbol("main", 0));
}

ParamKeyWords::~ParamKeyWords() = default;

// Registers the accessor and hands the same pointer back, so that a finder can register and return
// in one step. Each non-null result of findObject and findObjectFunction passes through here.
template <typename T>
T* ParamKeyWords::keep(T* accessor)
{
    addAccessor(accessor);
    return accessor;
}

bool ParamKeyWords::findModuleFamily(const char* part, bool anyAllowed, Family* family)
{
    // Stands for any module, so no name is looked up: index -1 is a placeholder, and the count of
    // 1 lets the family pass the empty test in findObject. Method paths do not allow this form,
    // and there the part is searched as Module1, Module2 and so on.
    if (anyAllowed && std::strcmp(part, "Module@") == 0)
    {
        family->count = 1;
        family->modules[0] = -1;
        family->any = true;
        return true;
    }
    char stem[kPartBytes];
    stemOf(part, stem);
    // The first gap ends the family: with LFO1, LFO2 and LFO4 present, "LFO@" has two members.
    for (int32_t k = 1; k <= kMaxModuleFamily; ++k)
    {
        char name[kNameRoom];
        AM_STD::sprintv(name, "%s%d", stem, k);
        const int32_t index = owner->findModule(name);
        // Index 0 ends the search too, although a module named without '@' may have it.
        if (index < 1)
            break;
        family->modules[family->count++] = index;
    }
    return family->count > 0;
}

AMM_ObjectProperty* ParamKeyWords::findGlobal(int parts)
{
    const char* word = pathParts[1];
    if (std::strcmp(word, "numModules") == 0)
        return keep(new AM_GlobalProperty(owner, 0));
    if (std::strcmp(word, "numParameters") == 0)
        return keep(new AM_GlobalProperty(owner, 1));
    const ParamInfo* table = owner->getParamsInfo();
    // Without a third part the attribute code is 0; an unknown attribute name gives a negative
    // code and is refused below.
    const int32_t kind = parts == 3 ? AM_ScriptPath::attributeCode(pathParts[2]) : 0;
    if (kind < 0 || !table || owner->getNumParams() <= 0)
        return nullptr;
    auto* accessor = new AM_ParamProperty(owner, kind);
    // Stride 1 from the start of the table, with the full count, covers each parameter ID once.
    accessor->wholeTable = 1;
    accessor->count = static_cast<uint32_t>(owner->getNumParams());
    accessor->stride = 1;
    accessor->descriptors[0] = table;
    // The parameters of the table can differ in type, so value is not typed after the first row.
    accessor->valueType = kind == AM_ScriptAttribute::kValue ? 0 : valueTypeFor(kind, table[0]);
    return keep(accessor);
}

AMM_ObjectProperty* ParamKeyWords::findModuleFact(const Family& family)
{
    const char* word = pathParts[1];
    const int32_t kind = std::strcmp(word, "id") == 0       ? AM_AnyModuleProperty::kIndex
                         : std::strcmp(word, "active") == 0 ? AM_AnyModuleProperty::kActive
                         : std::strcmp(word, "numParameters") == 0
                             ? AM_AnyModuleProperty::kParameterCount
                             : -1;
    // Null sends findObject on to look for a parameter of that name. The three words above
    // therefore win over parameters called the same in a two-part path.
    if (kind < 0)
        return nullptr;
    auto* accessor = new AM_AnyModuleProperty(owner, kind);
    accessor->valueType = 1;
    accessor->moduleCount = family.count;
    // The whole array is copied, unused entries included; moduleCount says how many of them hold.
    std::memcpy(accessor->moduleIndices, family.modules, sizeof family.modules);
    return keep(accessor);
}

AMM_ObjectProperty* ParamKeyWords::findObject(const char* path, char)
{
    const int n = AM_ScriptPath::parse(this, path);
    if (n < 0 || !owner)
        return nullptr;
    Family family;
    if (endsWithAt(pathParts[0]))
    {
        AM_STD::log("found Object Array: %s\n", path);
        if (!findModuleFamily(pathParts[0], true, &family))
            return nullptr;
    }
    else
    {
        // Only these three words are served globally. Any other path that begins with Global goes
        // on to the ordinary module lookup below.
        if (std::strcmp(pathParts[0], "Global") == 0 &&
            (std::strcmp(pathParts[1], "numModules") == 0 ||
             std::strcmp(pathParts[1], "numParameters") == 0 ||
             std::strcmp(pathParts[1], "Parameter@") == 0))
            return findGlobal(n);
        const int32_t index = owner->findModule(pathParts[0]);
        if (index >= 0)
            family.modules[family.count++] = index;
    }
    if (family.count == 0)
        return nullptr;

    const bool parameterFamily = n >= 2 && std::strcmp(pathParts[1], "Parameter@") == 0;
    int32_t kind = AM_ScriptAttribute::kValue;
    bool subParameter = false;
    if (n == 2)
    {
        if (AMM_ObjectProperty* fact = findModuleFact(family))
            return fact;
    }
    else if (n == 4)
    {
        AM_STD::log("woah, numStrings == 4\n");
        // A sub-parameter is looked up by name in a known module, which neither of these forms
        // provides.
        if (family.any || parameterFamily)
        {
            AM_STD::log("Cannot directly access parameters of Module[] or Parameter[]/n");
            return nullptr;
        }
        subParameter = true;
        kind = AM_ScriptPath::attributeCode(pathParts[3]);
    }
    else
    {
        AM_STD::log("woah, numStrings = %d\n", n);
        // The third part is read as an attribute first. Only when it is none does a three-part
        // path take it as the second half of a parameter name, with value as the attribute; a
        // sub-parameter named like an attribute thus needs the four-part form.
        kind = AM_ScriptPath::attributeCode(pathParts[2]);
        if (kind < 0 && n == 3)
        {
            if (parameterFamily)
                return nullptr;
            subParameter = true;
            kind = AM_ScriptAttribute::kValue;
        }
        else if (kind < 0 && parameterFamily)
            kind = AM_ScriptAttribute::kValue;
    }

    if (parameterFamily)
    {
        // No parameter is looked up here: the accessor carries just the modules and the attribute.
        // With no parameter known, there is no type to make value, min or max an integer.
        auto* accessor = new AM_AnyParamProperty(owner, kind);
        accessor->valueType = integerAttribute(kind) ? 1 : 0;
        accessor->moduleCount = family.count;
        std::memcpy(accessor->moduleIndices, family.modules, sizeof family.modules);
        return keep(accessor);
    }
    return findParameter(path, n, family, kind, subParameter);
}

AMM_ObjectProperty* ParamKeyWords::findParameter(const char* path, int, const Family& family,
                                                 int32_t kind, bool subParameter)
{
    if (family.any)
    {
        AM_STD::log("Cannot directly access parameters of Module[]/n");
        return nullptr;
    }
    // Count, strides and first ID are measured in the first module alone; placeInModules finds the
    // other modules' counterparts by name.
    const int32_t first = family.modules[0];
    int32_t firstID = -1;
    uint32_t count = 1;
    int32_t stride = 0;
    uint32_t subCount = 1;
    int32_t subStride = 0;
    char kept[kNameRoom];
    char a[kPartBytes];
    char b[kPartBytes];
    stemOf(pathParts[1], a);
    // Only sub-parameter paths use b; in the other paths the third part is an attribute or absent.
    stemOf(pathParts[2], b);
    const bool aFamily = endsWithAt(pathParts[1]);
    const bool bFamily = subParameter && endsWithAt(pathParts[2]);
    if (!subParameter && aFamily)
    {
        AM_STD::log("found Object Param Array: %s\n", path);
        // The lowest ID accepted is 1 here, so a member with ID 0 ends a plain family, while the
        // sub-parameter searches below accept it.
        count = countFamily(
            owner, first, 1,
            [&](int32_t k, char* name) { AM_STD::sprintvN(name, kNameRoom, "%s%d", a, k); },
            &firstID, &stride);
        AM_STD::sprintv(kept, "%s1", a);
    }
    else if (!subParameter)
    {
        firstID = owner->findParameterInModule(first, pathParts[1]);
        AM_STD::sprintv(kept, "%s", pathParts[1]);
    }
    else
    {
        AM_STD::log("%s must be subparametized\n", path);
        int32_t unused = 0;
        // With both parts as families only two edges of the grid are walked: "A1 B1", "A2 B1" and
        // so on here, "A1 B1", "A1 B2" and so on below. If those three names have IDs 100, 110 and
        // 101, the stride is 10 and the sub-stride 1, and the rest of the grid must follow the
        // same spacing.
        if (aFamily)
            count = countFamily(
                owner, first, 0,
                [&](int32_t k, char* name)
                { AM_STD::sprintvN(name, kNameRoom, bFamily ? "%s%d %s1" : "%s%d %s", a, k, b); },
                &firstID, &stride);
        // When the first part is a family too, its walk has already set firstID from the same "A1
        // B1", so this one's first ID is dropped. Otherwise this walk supplies it.
        if (bFamily)
            subCount = countFamily(
                owner, first, 0,
                [&](int32_t k, char* name)
                { AM_STD::sprintvN(name, kNameRoom, aFamily ? "%s1 %s%d" : "%s %s%d", a, b, k); },
                aFamily ? &unused : &firstID, &subStride);
        // The full name of the first member, with 1 in place of each '@', is what the other
        // modules are searched for.
        AM_STD::sprintv(kept,
                        aFamily ? (bFamily ? "%s1 %s1" : "%s1 %s") : (bFamily ? "%s %s1" : "%s %s"),
                        a, b);
        if (!aFamily && !bFamily)
            firstID = owner->findParameterInModule(first, kept);
    }
    // Tested before the accessor is made, so a failed search leaves no object behind.
    if (firstID < 0 || count == 0 || subCount == 0)
        return nullptr;
    auto* accessor = new AM_ParamProperty(owner, kind);
    accessor->count = count;
    accessor->stride = stride;
    accessor->subCount = subCount;
    accessor->subStride = subStride;
    return placeInModules(path, family, accessor, firstID, kept);
}

AMM_ObjectProperty* ParamKeyWords::placeInModules(const char* path, const Family& family,
                                                  AM_ParamProperty* accessor, int32_t firstID,
                                                  const char* kept)
{
    AM_STD::log("found %d x %s, striding %d [%d x %d], in %d * %s\n",
                static_cast<int32_t>(accessor->count), kept, accessor->stride,
                static_cast<int32_t>(accessor->subCount), accessor->subStride,
                static_cast<int32_t>(family.count), path);
    const ParamInfo* table = owner->getParamsInfo();
    // The accessor keeps pointers into the parameter table, so the table must stay in place while
    // the accessor is used.
    accessor->descriptors[0] = table + firstID;
    accessor->moduleCount = 1;
    for (uint32_t m = 1; m < family.count; ++m)
    {
        // Only the first ID is looked up for each further module; the count and strides of the
        // first module are taken to hold there as well.
        const int32_t id = owner->findParameterInModule(family.modules[m], kept);
        if (id < 0)
        {
            // Without the parameter the member has no descriptor, so the
            // family ends before it.
            AM_STD::log("module family of %s ends before member %d, which has no %s\n", path,
                        static_cast<int32_t>(m + 1), kept);
            break;
        }
        accessor->descriptors[m] = table + id;
        accessor->moduleCount = m + 1;
    }
    // The type comes from the first parameter in the first module and serves the whole family.
    accessor->valueType = valueTypeFor(accessor->kind, table[firstID]);
    return keep(accessor);
}

AM_AudioObjectMethod* ParamKeyWords::findObjectFunction(const char* path)
{
    const int n = AM_ScriptPath::parse(this, path);
    if (n < 0 || !owner)
        return nullptr;
    Family family;
    if (endsWithAt(pathParts[0]))
        findModuleFamily(pathParts[0], false, &family);
    else if (const int32_t index = owner->findModule(pathParts[0]); index >= 0)
        family.modules[family.count++] = index;
    AM_AudioObject* first = family.count > 0 ? owner->getModule(family.modules[0]) : nullptr;
    // Only the first module is asked for the method, with the number of path parts behind the
    // module name; the other members are merely added to its list.
    AM_AudioObjectMethod* method = first ? first->getMethod(pathParts[1], n - 1) : nullptr;
    if (!method)
        return nullptr;
    // The list is rebuilt from this path's family, so entries already in the method object do not
    // count.
    method->moduleCount = 0;
    for (uint32_t m = 0; m < family.count; ++m)
        if (AM_AudioObject* module = owner->getModule(family.modules[m]))
        {
            AM_STD::log("Adding to AM_AudioObjectMethod: '%s'\n", module->getName());
            method->modules[method->moduleCount++] = module;
        }
    return keep(method);
}
