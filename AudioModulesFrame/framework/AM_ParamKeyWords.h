// The parameter manager's keyword manager for scripts: it resolves object
// paths into accessors over the manager's table, and reads, writes and calls
// parameters named by path text for the preset reader. Its errors go to
// standard output.
//
// Thread: the thread that parses the preset text.
#pragma once

#include "AudioModulesFrame/framework/AM_ScriptSymbols.h"

#include <cstdint>

class AM_ParaMan;
class AM_ParamProperty;
struct ParamInfo;

class ParamKeyWords : public KeyWordMan
{
public:
    // Starts the function list with "main".
    explicit ParamKeyWords(AM_ParaMan* owner);
    ~ParamKeyWords() override;

    // Null (the compiler's error -68) for a path that does not resolve.
    AMM_ObjectProperty* findObject(const char* path, char next) override;
    AM_AudioObjectMethod* findObjectFunction(const char* path) override;
    uint32_t getTextPosition() override;
    void setTextPosition(uint32_t position) override;
    // Unknown modules and attributes read 1.0 and succeed.
    bool getPathValue(const char* path, float* out) override;
    // A missing module changes nothing and succeeds.
    bool setPathValue(const char* path, float value) override;
    // 1 when a module ran the method, else 0; a, b and c go to the module
    // unchanged.
    intptr_t callPathMethod(const char* path, void* a, int32_t b, intptr_t c) override;

    AM_ParaMan* getOwner() const { return owner; }

private:
    struct Family
    {
        int32_t modules[8] = {};
        uint32_t count = 0;
        bool any = false; // "Module@": any module of the table
    };
    // Resolution steps of findObject.
    bool findModuleFamily(const char* part, bool anyAllowed, Family* family);
    AMM_ObjectProperty* findGlobal(int parts);
    // "id", "active" and "numParameters" of a module family, or null.
    AMM_ObjectProperty* findModuleFact(const Family& family);
    AMM_ObjectProperty* findParameter(const char* path, int parts, const Family& family,
                                      int32_t kind, bool subParameter);
    // Gives the accessor the descriptor of the kept name in each module of
    // the family, from the first parameter of the first module on.
    AMM_ObjectProperty* placeInModules(const char* path, const Family& family,
                                       AM_ParamProperty* accessor, int32_t firstID,
                                       const char* kept);
    // The parameter that path part 1 names: "Parameter" and a number n > 0
    // is global ID n, n == 0 is refused, anything else is looked up by long
    // name in module. Null when nothing is found or it is refused.
    const ParamInfo* pathParameter(int32_t module, bool* refused);
    const ParamInfo* descriptor(int32_t id) const;
    bool fallbackValue(int parts, float* out);
    template <typename T>
    T* keep(T* accessor);

    AM_ParaMan* owner;
};
